// The room's line on the page says how to join and watch, what the room's
// messages say (netplay/room_messages.h, the desktop's lines), how far a late
// joiner's catch-up is, and any fault; the wait for the welcome is bounded, and
// a room out of reach is said in words.
#include "web_network.h"

#include "game/main.h"
#include "net/codes.h"
#include "netplay/name_keys.h"
#include "netplay/network_backend.h"
#include "netplay/page_room.h"
#include "platform/key_source.h"
#include "platform/run.h"
#include "platform/watched_keys.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr long WELCOME_MS = 10000;
// The longest the game holds the page's thread while it catches up.
constexpr long CATCH_UP_SLICE_MS = 20;

void say(const std::string &line, bool fault = false) { pc::web::show_room_line(line, fault); }

// The room's messages' lines as one: the headline, then any detail.
std::string one_line(const std::vector<std::string> &lines) {
    std::string line;
    for (const std::string &part : lines) {
        line += (line.empty() ? "" : ": ") + part;
    }
    return line;
}

// The page's room line: the links to join and watch, then what the room's
// messages say now (a notice for its while, else the standing line), else who
// is there. Shown again only when it changes.
class room_line {
  public:
    room_line(const netplay::page_room &room, pc::backend &clock) : room_(room), clock_(clock) {
        const std::string here = pc::web::page_address();
        if (room.player()) {
            links_ += "Room " + room.join_code() + ": a friend joins at " + here +
                      "#join=" + room.join_code() + "; ";
        }
        links_ += "watch at " + here + "#watch=" + room.watch_code() + " \u2014 ";
    }

    netplay::room_messages &messages() { return messages_; }

    // Shows the line as it is now; returns how soon (ms) it changes by itself
    // (a notice's end, a countdown's next second), -1 when only news changes it.
    long look() {
        const long now = clock_.clock_ms();
        looked_ms_ = now;
        messages_.see(room_.view());
        for (std::string &notice : messages_.take_notices()) {
            notice_ = std::move(notice);
            notice_until_ms_ = now + netplay::NOTICE_MS;
        }
        const std::vector<std::string> standing = messages_.standing();
        const netplay::room_status status = room_.status();
        const std::string what = now < notice_until_ms_ ? notice_
                                 : !standing.empty()
                                     ? standing.front()
                                     : std::to_string(status.players) + " playing, " +
                                           std::to_string(status.watchers) + " watching";
        const std::string line = links_ + what;
        if (line != shown_) {
            shown_ = line;
            say(line);
        }
        const long next = next_look_ms();
        return next < 0 ? -1 : std::max(0L, next - now);
    }

    // Shows another line in its place until the next look.
    void show_instead(const std::string &line, bool fault = false) {
        shown_ = line;
        say(line, fault);
    }

    // The room's last word once the game is over, or empty for a clean end.
    std::string last_word() {
        messages_.see(room_.view());
        return one_line(messages_.standing());
    }

  private:
    // When the line changes by itself, on the page's clock; -1 for never.
    long next_look_ms() const {
        const long refresh = messages_.refresh_in_ms();
        const long countdown = refresh < 0 ? -1 : looked_ms_ + refresh;
        const long notice = notice_until_ms_ > looked_ms_ ? notice_until_ms_ : -1;
        return notice < 0 ? countdown : countdown < 0 ? notice : std::min(notice, countdown);
    }

    const netplay::page_room &room_;
    pc::backend &clock_;
    netplay::room_messages messages_;
    std::string links_;
    std::string notice_;
    long notice_until_ms_ = -1;
    long looked_ms_ = 0;
    std::string shown_;
};

} // namespace

room_outcome play_in_page_room(pc::web::backend &browser, const pc::web::room_request &asked) {
    const auto wanted = static_cast<net::role>(asked.role);
    const std::string code = wanted == net::role::create ? "" : net::normal_code(asked.code);
    if (wanted != net::role::create && !net::well_formed_code(code)) {
        say("That link has no room code in it (12 letters and digits).", true);
        return room_outcome::no_game;
    }
    say(wanted == net::role::create ? "Making a room…" : "Joining the room…");
    // A maker sits in player 1's seat, a joiner in the first free one.
    const std::uint8_t seats = wanted == net::role::create ? net::SEAT_1 : 0;
    netplay::page_room room(wanted, code, seats, [&browser] { return browser.clock_ms(); });
    std::string why;
    if (!room.wait_welcome(WELCOME_MS, why)) {
        // A host that never answers is as out of reach as one that is not there.
        if (room.refused()) {
            netplay::room_messages refusal;
            refusal.see(room.view());
            const std::string line = one_line(refusal.standing());
            say(line.empty() ? why : line, true);
            return room_outcome::no_game;
        }
        room.leave();
        if (wanted == net::role::create) {
            say("The room server cannot be reached, so this game is played here alone.", true);
            return room_outcome::play_alone;
        }
        say("The room cannot be reached: check the connection and the link, then reload the page.",
            true);
        return room_outcome::no_game;
    }
    pc::web::tell_page_room_began();
    pc::web::tell_page_clock_value(static_cast<long>(room.clock_value()));
    netplay::network_source keys(room, browser.keys());
    netplay::network_backend in_room(browser, room, keys);
    room_line line(room, browser);
    // The names typed at the game's name prompts, for the room's messages.
    netplay::name_keys named(keys, line.messages());
    // Tells the page's tests each key the game takes (web/net.js keeps none).
    pc::watched_keys noted(named, pc::web::tell_page_key_taken);
    in_room.use_keys(noted);
    in_room.on_look([&]() -> long {
        pc::web::tell_page_room_taken(room.taken());
        return keys.catching_up() ? -1 : line.look();
    });
    in_room.on_catch_up_slice(CATCH_UP_SLICE_MS, [&](std::size_t taken, std::size_t total) {
        line.show_instead(
            "Catching up with the room: " + std::to_string(taken * 100 / (total + 1)) + " %");
        pc::web::give_browser_a_turn();
    });
    line.look();
    pc::run(in_room, [] { GameMain(); });
    room.leave();
    const std::string last_word = line.last_word();
    const std::string fault = keys.fault();
    if (!last_word.empty() || !fault.empty()) {
        say("Network game over: " + (last_word.empty() ? fault : last_word), true);
    } else {
        say("The network game is over. Reload the page to make a new room.");
    }
    return room_outcome::played;
}

} // namespace app
