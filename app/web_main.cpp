// The web page's entry point: the game on the browser back end, with the
// computer player when the page asks for it (web/computer.js passes its
// options), its match handed to the page as it grows (for "Share this match"
// and saving it), or a match the page opened (from a link or a file) played at
// its own pace, which the page's playback controls set. When the players
// decline another match, the page is told that the game is over, and its "Play
// again" control runs the game afresh from power-on, from the keyboard. A page
// whose address names a room plays that room's one game (web_network.h).
#include "web_network.h"
#include "web_session.h"

#include "computer/seats.h"
#include "computer/typist.h"
#include "game/main.h"
#include "platform/file_folders.h"
#include "platform/run.h"
#include "platform/web/backend.h"
#include "platform/web/instructions.h"
#include "platform/web/match_bridge.h"
#include "record/match_format.h"
#include "record/playback.h"
#include "record/recorder.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The page passes only "--computer WHO --level LEVEL", so the values go
// straight to their checks, without the whole command-line parser.
bool take_options(int argc, char **argv, computer::seats &choice, std::string &error) {
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        const bool taken = name == "--computer" ? computer::choose_players(value, choice, error)
                           : name == "--level"  ? computer::choose_level(value, choice, error)
                                                : false;
        if (!taken) {
            if (error.empty()) {
                error = "unknown option " + name;
            }
            return false;
        }
    }
    return computer::check_seats(choice, error);
}

// The recorder that hands the page the whole match after every key.
class shared_recorder final : public pc::key_source {
  public:
    shared_recorder(pc::key_source &typed, long clock_value) : recorder_(typed) {
        played_.clock_value = clock_value;
    }
    std::optional<int> poll(long now_ms) override {
        const std::optional<int> key = recorder_.poll(now_ms);
        if (key) {
            played_.keys = recorder_.keys();
            pc::web::offer_match_to_page(record::encode_match(played_));
        }
        return key;
    }
    bool ended() const override { return recorder_.ended(); }
    long next_due_ms() const override { return recorder_.next_due_ms(); }

  private:
    record::recorder recorder_;
    record::match played_;
};

// A playback that stays on its last picture once its keys are played: the
// page has no end of the run to show, so the game simply waits there.
class played_to_the_end final : public pc::key_source {
  public:
    explicit played_to_the_end(record::playback &playing) : playing_(playing) {}
    std::optional<int> poll(long now_ms) override { return playing_.poll(now_ms); }
    long next_due_ms() const override { return playing_.next_due_ms(); }
    void key_wait_begins(long) override {
        if (playing_.ended() && !told_) {
            pc::web::tell_page("The match has been played to its end.");
            told_ = true;
        }
    }

  private:
    record::playback &playing_;
    bool told_ = false;
};

// The match the page asks for, if it is one this game plays; else says why.
std::optional<record::match> match_to_play() {
    const std::string bytes = pc::web::match_from_page();
    if (bytes.empty()) {
        return std::nullopt;
    }
    record::match played;
    std::string error;
    if (!record::decode_match(bytes, played, error)) {
        pc::web::tell_page("This match cannot be played: " + error + ".");
        return std::nullopt;
    }
    if (const std::string refusal = record::version_refusal(played); !refusal.empty()) {
        pc::web::tell_page("This match cannot be played: " + refusal + ".");
        return std::nullopt;
    }
    return played;
}

// One run of the game: the page's match if it gave one, else the keyboard
// (with the computer player if asked for), recorded for the page.
void play(pc::web::backend &browser, const std::optional<record::match> &to_play,
          const computer::seats &choice) {
    const long clock_value =
        to_play ? static_cast<long>(to_play->clock_value) : browser.seconds_now();
    std::optional<record::playback> playing;
    if (to_play) {
        playing.emplace(to_play->keys);
    }
    app::web_session page(browser, clock_value, playing ? &*playing : nullptr);
    std::optional<played_to_the_end> held;
    // Each game's computer player starts afresh from that game's clock.
    std::optional<computer::typist> computer;
    if (choice.any() && !to_play) {
        computer.emplace(browser.keys(), choice, clock_value);
    }
    shared_recorder recorder(computer ? static_cast<pc::key_source &>(*computer) : browser.keys(),
                             clock_value);
    if (to_play) {
        held.emplace(*playing);
        page.use_keys(*held);
        pc::web::offer_match_to_page(record::encode_match(*to_play));
    } else {
        // Keys typed while a match played are not this game's.
        while (browser.keys().poll(browser.clock_ms())) {
        }
        page.use_keys(recorder);
    }
    pc::run(page, [] { GameMain(); });
}

} // namespace

int main(int argc, char **argv) {
    computer::seats choice;
    std::string error;
    if (!take_options(argc, argv, choice, error)) {
        std::fprintf(stderr, "skyhurlers: %s\n", error.c_str());
        return 2;
    }
    pc::keep_file_in_memory("rules.txt", pc::web::instructions());
    pc::web::backend browser;
    const pc::web::room_request room = pc::web::room_from_page();
    if (room.role >= 0) {
        const app::room_outcome outcome = app::play_in_page_room(browser, room);
        if (outcome == app::room_outcome::played) {
            pc::web::announce_game_over();
        }
        if (outcome != app::room_outcome::play_alone) {
            return 0;
        }
    }
    std::optional<record::match> to_play = match_to_play();
    for (;;) {
        play(browser, to_play, choice);
        to_play.reset();
        pc::web::announce_game_over();
        pc::web::await_new_game();
    }
}
