// The web page's entry point: the game on the browser back end, with the
// computer player when the page asks for it (web/computer.js passes its
// options); when the players decline another match, the page is told that the
// game is over, and its "Play again" control runs the game afresh from power-on.
#include "computer/seats.h"
#include "computer/typist.h"
#include "game/main.h"
#include "platform/run.h"
#include "platform/web/backend.h"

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

} // namespace

int main(int argc, char **argv) {
    computer::seats choice;
    std::string error;
    if (!take_options(argc, argv, choice, error)) {
        std::fprintf(stderr, "skyhurlers: %s\n", error.c_str());
        return 2;
    }
    pc::web::backend browser;
    pc::key_source &keyboard = browser.keys();
    for (;;) {
        // Each game's computer player starts afresh from that game's clock.
        std::optional<computer::typist> computer;
        if (choice.any()) {
            computer.emplace(keyboard, choice, browser.seconds_now());
            browser.use_keys(*computer);
        }
        pc::run(browser, [] { GameMain(); });
        browser.use_keys(keyboard);
        pc::web::announce_game_over();
        pc::web::await_new_game();
    }
}
