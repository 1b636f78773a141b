// The room's line on the page says how to join and watch, who is there, how far
// a late joiner's catch-up is, and any fault; the wait for the welcome is
// bounded, and a room out of reach is said in words.
#include "web_network.h"

#include "game/main.h"
#include "net/codes.h"
#include "netplay/network_backend.h"
#include "netplay/page_room.h"
#include "platform/run.h"

#include <string>

namespace app {

namespace {

constexpr long WELCOME_MS = 10000;
// The longest the game holds the page's thread while it catches up.
constexpr long CATCH_UP_SLICE_MS = 20;

std::string room_line(const netplay::page_room &room, const netplay::room_status &status) {
    const std::string here = pc::web::page_address();
    std::string line;
    if (room.player()) {
        line += "Room " + room.join_code() + ": a friend joins at " + here +
                "#join=" + room.join_code() + "; ";
    }
    line += "watch at " + here + "#watch=" + room.watch_code() + " — ";
    if (!status.connected) {
        return line + "connection lost, trying again…";
    }
    return line + std::to_string(status.players) + " playing, " + std::to_string(status.watchers) +
           " watching";
}

void say(const std::string &line, bool fault = false) { pc::web::show_room_line(line, fault); }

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
            say("Network game over: " + why, true);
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
    in_room.on_status([&](const netplay::room_status &status) { say(room_line(room, status)); });
    in_room.on_catch_up_slice(CATCH_UP_SLICE_MS, [&](std::size_t taken, std::size_t total) {
        say("Catching up with the room: " + std::to_string(taken * 100 / (total + 1)) + " %");
        pc::web::give_browser_a_turn();
    });
    say(room_line(room, room.status()));
    pc::run(in_room, [] { GameMain(); });
    room.leave();
    const std::string fault = keys.fault();
    if (!fault.empty()) {
        say("Network game over: " + fault, true);
    } else {
        say("The network game is over. Reload the page to make a new room.");
    }
    return room_outcome::played;
}

} // namespace app
