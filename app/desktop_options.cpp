// The rows of the desktop program's command line and its help text.
#include "desktop_options.h"

std::vector<cli::option> desktop_option_table(desktop_options &options) {
    std::vector<cli::option> table = computer::seat_options(options.computer);
    const std::vector<cli::option> network = {
        {"--host", nullptr, "host a network game: make a room here and play in it",
         [&options](const std::string &, std::string &) {
             options.host = true;
             return true;
         }},
        {"--port", "P", "the port --host listens on (default 8080; 0 any free one)",
         [&options](const std::string &value, std::string &error) {
             long port = 0;
             if (!cli::whole_number("--port", value, 0, 65535, port, error)) {
                 return false;
             }
             options.port = port;
             return true;
         }},
        {"--bind", "ADDR", "--host listens on this address only (default: every interface)",
         [&options](const std::string &value, std::string &error) {
             if (value.empty()) {
                 error = "--bind needs an address";
                 return false;
             }
             options.bind = value;
             return true;
         }},
        {"--web", "DIR", "--host also serves the browser build in DIR to a friend",
         [&options](const std::string &value, std::string &error) {
             if (value.empty()) {
                 error = "--web needs a folder";
                 return false;
             }
             options.web_dir = value;
             return true;
         }},
    };
    table.insert(table.end(), network.begin(), network.end());
    const std::vector<cli::option> rooms = netplay::room_option_rows(options.network);
    table.insert(table.end(), rooms.begin(), rooms.end());
    return table;
}

bool check_desktop_options(const desktop_options &options, std::string &error) {
    const bool network = options.host || options.network.room;
    if (network && options.computer.any()) {
        error = "the computer player does not play over the network (yet): --computer or a room";
        return false;
    }
    if (options.host && options.network.room) {
        error = "--host makes a room: it cannot also --join or --watch one";
        return false;
    }
    if (!options.host && (options.port || options.bind || options.web_dir)) {
        error = "--port, --bind and --web go with --host";
        return false;
    }
    return true;
}

std::string desktop_usage() {
    desktop_options unused;
    return cli::usage("usage: skyhurlers [OPTION]...",
                      "Plays the game in a window, with the keyboard and the PC speaker.",
                      desktop_option_table(unused),
                      "Keys: Alt+Enter or F11 switch fullscreen, F12 mutes the sound; closing\n"
                      "the window quits. A bad command line gives status 2; a network game that\n"
                      "ends on a fault (the server lost, the games out of step) gives status 1.\n");
}
