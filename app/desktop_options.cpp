// The rows of the desktop program's command line and its help text.
#include "desktop_options.h"

namespace {

cli::option path_option(const char *name, const char *help, std::optional<std::string> &slot) {
    return {name, "FILE", help, [&slot, name](const std::string &value, std::string &error) {
                if (value.empty()) {
                    error = std::string(name) + " needs a file name";
                    return false;
                }
                slot = value;
                return true;
            }};
}

} // namespace

std::vector<cli::option> desktop_option_table(desktop_options &options) {
    return {
        path_option("--record", "keep the match in FILE (a .skym match file)", options.record_path),
        path_option("--play",
                    "play the match in FILE back at its own pace; F5 pauses,\n"
                    "F6 and F7 change the speed, ESC stops",
                    options.play_path),
        {"--speed", "S", "start the playback at S: 0.5, 1, 2, 4 or max (default 1)",
         [&options](const std::string &value, std::string &error) {
             static const char *const names[] = {"0.5", "1", "2", "4", "max"};
             for (int index = 0; index < 5; ++index) {
                 if (value == names[index]) {
                     options.speed_index = index;
                     return true;
                 }
             }
             error = "--speed takes 0.5, 1, 2, 4 or max, not '" + value + "'";
             return false;
         }},
    };
}

bool check_desktop_options(const desktop_options &options, std::string &error) {
    if (options.record_path && options.play_path) {
        error = "--record and --play cannot be used together";
        return false;
    }
    if (options.speed_index != 1 && !options.play_path) {
        error = "--speed needs --play";
        return false;
    }
    return true;
}

std::string desktop_usage() {
    desktop_options unused;
    return cli::usage("usage: skyhurlers [OPTION]...",
                      "Plays the game in a window, with the keyboard and the PC speaker.",
                      desktop_option_table(unused),
                      "Keys: Alt+Enter or F11 switch fullscreen, F12 mutes the sound, F10 or\n"
                      "PrintScreen saves the picture in the pictures folder; closing the window\n"
                      "quits. Without --record the last matches are kept in\n"
                      "$XDG_STATE_HOME/skyhurlers/ (else ~/.local/state/skyhurlers/).\n"
                      "A bad command line or match file gives status 2.\n");
}
