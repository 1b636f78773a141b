// The rows of the desktop program's command line and its help text.
#include "desktop_options.h"

std::vector<cli::option> desktop_option_table(desktop_options &options) {
    (void)options;
    return {};
}

std::string desktop_usage() {
    desktop_options unused;
    return cli::usage("usage: skyhurlers [OPTION]...",
                      "Plays the game in a window, with the keyboard and the PC speaker.",
                      desktop_option_table(unused),
                      "Keys: Alt+Enter or F11 switch fullscreen, F12 mutes the sound; closing\n"
                      "the window quits. A bad command line gives status 2.\n");
}
