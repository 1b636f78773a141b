// The desktop game: a window, the keyboard and the speaker, then the game.
// Closing the window, SIGINT or SIGTERM end the game from whatever it waits
// for; it then silences the speaker, closes what is open and returns 0.
// Without a window to draw in it says why and returns 1; a bad command line
// gives one line and status 2.
#include "app/desktop_options.h"
#include "game/main.h"
#include "platform/desktop/backend.h"
#include "platform/run.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    desktop_options options;
    std::string error;
    if (!cli::parse(desktop_option_table(options), std::vector<std::string>(argv + 1, argv + argc),
                    options.help, error)) {
        std::fprintf(stderr, "skyhurlers: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(desktop_usage().c_str(), stdout);
        return 0;
    }
    pc::desktop::backend machine;
    if (!machine.ready()) {
        std::fprintf(stderr, "skyhurlers: cannot open the game window: %s\n",
                     machine.error().c_str());
        return 1;
    }
    pc::run(machine, [] { GameMain(); });
    return 0;
}
