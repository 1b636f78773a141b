// The rows of the desktop program's command line and its help text.
#include "desktop_options.h"

#include "app/playback_speeds.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Builds the desktop program's command line rows, the checks on what they stored, and the help
// text made from the same rows. Each row's lambda keeps a reference into the caller's
// desktop_options and stores its value there, or sets `error` and returns false, so that object
// must outlive the table. Most fields are optionals, where empty means the option was not given.
// The two check functions and apply_to read the filled object, so they belong after parsing.
constexpr long LARGEST_SCALE = 8;

// Both flags share one optional: it is empty until the first of them stores true or false, so
// --window after --fullscreen is refused, and so is the other order.
bool choose_mode(std::optional<bool> &fullscreen, bool wanted, std::string &error) {
    if (fullscreen) {
        error = "--fullscreen and --window cannot be used together";
        return false;
    }
    fullscreen = wanted;
    return true;
}

// Network play: hosting (the sequencer in this process), joining, watching.
std::vector<cli::option> network_option_rows(desktop_options &options) {
    std::vector<cli::option> table = {
        {"--host", nullptr, "host a network game: make a room here and play in it",
         [&options](const std::string &, std::string &) {
             options.host = true;
             return true;
         }},
        {"--port", "P", "the port --host listens on (default 8080; 0 any free one)",
         [&options](const std::string &value, std::string &error) {
             // The value is parsed into a local first, so a refused number leaves options.port
             // empty.
             long port = 0;
             if (!cli::whole_number("--port", value, 0, 65535, port, error)) {
                 return false;
             }
             // A given 0 still counts as given: check_desktop_options tests whether the optional
             // is filled, not its value, so --port 0 without --host is refused.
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
    // These rows store into options.network, which check_desktop_options later reads for the room
    // and the seats.
    const std::vector<cli::option> rooms = netplay::room_option_rows(options.network);
    table.insert(table.end(), rooms.begin(), rooms.end());
    return table;
}

// The lambda holds `slot` by reference and `name` as a bare pointer, so both must live as long as
// the row; the callers pass string literals and fields of the options object. An empty value is
// refused, so a slot filled here names something.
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

// Tests whether each option was given, not whether it is true: --window stores false, which still
// replaces a remembered fullscreen of true. A field whose option was not given keeps the value the
// caller passed in.
void desktop_options::apply_to(pc::desktop::choices &values) const {
    if (fullscreen) {
        values.fullscreen = *fullscreen;
    }
    if (scale) {
        values.scale = *scale;
    }
    if (keep_whole) {
        values.keep_whole = *keep_whole;
    }
    if (muted) {
        values.muted = *muted;
    }
    if (volume) {
        values.volume = *volume;
    }
}

std::vector<cli::option> desktop_option_table(desktop_options &options) {
    std::vector<cli::option> rows = {
        // Read by the parser itself; the row gives it its help line.
        cli::flag("--help", "print this help and end", options.help),
        cli::flag("--version", "print the game's version and end", options.version),
        {"--fullscreen", nullptr, "start in fullscreen",
         [&options](const std::string &, std::string &error) {
             return choose_mode(options.fullscreen, true, error);
         }},
        {"--window", nullptr, "start in a window",
         [&options](const std::string &, std::string &error) {
             return choose_mode(options.fullscreen, false, error);
         }},
        {"--scale", "N|fill",
         "the window at N times 640 x 480 (1 to 8, as far as the display\n"
         "allows), or the largest 4:3 picture that fills it",
         [&options](const std::string &value, std::string &error) {
             // The word is tried before the number, since whole_number would refuse it.
             if (value == "fill") {
                 options.scale = pc::desktop::scale_choice{pc::desktop::scale_choice::fill, 0};
                 return true;
             }
             long times = 0;
             if (!cli::whole_number("--scale", value, 1, LARGEST_SCALE, times, error)) {
                 // Replaces the reason whole_number gave with one that also offers fill, so
                 // --scale 9 is told about both forms.
                 error = "--scale needs a whole number from 1 to " + std::to_string(LARGEST_SCALE) +
                         " or fill, not '" + value + "'";
                 return false;
             }
             // The cast to int loses nothing, as `times` is already known to lie between 1 and
             // LARGEST_SCALE.
             options.scale = pc::desktop::scale_choice{pc::desktop::scale_choice::whole,
                                                       static_cast<int>(times)};
             return true;
         }},
        {"--whole", nullptr,
         "fullscreen and maximised windows keep a whole multiple of the\n"
         "picture, black around it, where they would fill the screen",
         [&options](const std::string &, std::string &) {
             options.keep_whole = true;
             return true;
         }},
        {"--mute", nullptr, "start with the sound off (F12 turns it on)",
         [&options](const std::string &, std::string &) {
             options.muted = true;
             return true;
         }},
        {"--volume", "0-100", "the sound's loudness in percent (default 100)",
         [&options](const std::string &value, std::string &error) {
             long percent = 0;
             if (!cli::whole_number("--volume", value, 0, 100, percent, error)) {
                 return false;
             }
             options.volume = static_cast<int>(percent);
             return true;
         }},
    };
    for (cli::option &row : computer::seat_options(options.computer)) {
        rows.push_back(std::move(row));
    }
    // The returned vector is a temporary that lives until the loop ends and is then dropped, so
    // its rows can be moved out instead of copied.
    for (cli::option &row : network_option_rows(options)) {
        rows.push_back(std::move(row));
    }
    rows.push_back(path_option("--record", "keep the match in FILE (a .skym match file)",
                               options.record_path));
    rows.push_back(path_option("--play",
                               "play the match in FILE back at its own pace; F5 pauses,\n"
                               "F6 and F7 change the speed, ESC stops",
                               options.play_path));
    // The row is given a bare pointer into this string, so the string is static: a local one would
    // be gone when the table is returned. It is built once, which suits every later call because
    // the text does not depend on `options`.
    static const std::string speed_help = "start the playback at S: " + app::speed_choices() +
                                          " (default " +
                                          app::PLAYBACK_SPEEDS[app::AS_RECORDED].option + ")";
    rows.push_back({"--speed", "S", speed_help.c_str(),
                    [&options](const std::string &value, std::string &error) {
                        // The text must match a speed's option name exactly. What is stored is the
                        // index into PLAYBACK_SPEEDS, not the factor, so desktop_session can step
                        // up and down from it.
                        for (int index = 0; index < app::SPEED_COUNT; ++index) {
                            if (value == app::PLAYBACK_SPEEDS[index].option) {
                                options.speed_index = index;
                                return true;
                            }
                        }
                        error = "--speed takes " + app::speed_choices() + ", not '" + value + "'";
                        return false;
                    }});
    return rows;
}

// The first rule broken decides the message: --host with --join and --play is told about --host
// and --join, not about --play. When all rules hold, `error` is left untouched.
bool check_desktop_options(const desktop_options &options, std::string &error) {
    const bool network = options.host || options.network.room;
    // The room is tested before it is dereferenced, as it is empty when neither --join nor --watch
    // was given.
    if (options.network.room && options.network.room->wanted == net::role::watch &&
        options.computer.any()) {
        error = "a watcher does not type: --computer cannot be used with --watch";
        return false;
    }
    // Past this point at most one of host and room is set, so the later rules need not consider
    // both.
    if (options.host && options.network.room) {
        error = "--host makes a room: it cannot also --join or --watch one";
        return false;
    }
    // Seats are accepted from a host or a joining player; a watcher, or a game without a network,
    // is refused.
    if (options.network.seats && !options.host &&
        !(options.network.room && options.network.room->wanted == net::role::join)) {
        error = "--seats goes with --host or --join";
        return false;
    }
    // Only --play clashes with a network game here; --record passes these checks with --host,
    // --join and --watch.
    if (network && options.play_path) {
        error = "--play is not for network games: a room's keys come from its players";
        return false;
    }
    if (!options.host && (options.port || options.bind || options.web_dir)) {
        error = "--port, --bind and --web go with --host";
        return false;
    }
    if (options.record_path && options.play_path) {
        error = "--record and --play cannot be used together";
        return false;
    }
    if (options.play_path && options.computer.any()) {
        error = "--computer cannot be used with --play: the match holds every key";
        return false;
    }
    // The index has no empty state, so a speed counts as chosen when it differs from AS_RECORDED;
    // naming that very speed passes without --play.
    if (options.speed_index != app::AS_RECORDED && !options.play_path) {
        error = "--speed needs --play";
        return false;
    }
    return true;
}

bool check_desktop_paths(const desktop_options &options, std::string &error) {
    struct stat about {};
    // The mode is read only after stat succeeded, since a failed call leaves nothing valid in
    // `about`. stat follows symbolic links, so a link to a folder passes.
    if (options.web_dir &&
        (::stat(options.web_dir->c_str(), &about) != 0 || !S_ISDIR(about.st_mode))) {
        error = "--web " + *options.web_dir + ": no such folder";
        return false;
    }
    if (options.record_path) {
        const std::string &path = *options.record_path;
        const std::size_t slash = path.rfind('/');
        // Gives the folder part: "a.skym" gives ".", "/a.skym" gives "/", and "games/a.skym" gives
        // "games". A slash at position 0 needs its own case because substr(0, 0) would be an empty
        // name.
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
        if (::stat(folder.c_str(), &about) != 0 || !S_ISDIR(about.st_mode)) {
            error = "--record " + path + ": no folder " + folder;
            return false;
        }
        // The folder is known to exist by now, so a failure here is reported with the system's own
        // reason from errno.
        if (::access(folder.c_str(), W_OK) != 0) {
            error =
                "--record " + path + ": cannot write in " + folder + ": " + std::strerror(errno);
            return false;
        }
        // A file that does not exist yet makes stat fail and passes, and so does an existing plain
        // file; only a folder is refused. "games/" gets this far with the folder "games" and is
        // caught here.
        if (::stat(path.c_str(), &about) == 0 && S_ISDIR(about.st_mode)) {
            error = "--record " + path + ": is a folder";
            return false;
        }
    }
    return true;
}

std::vector<cli::key_row> desktop_keys() {
    return {
        {"F1", "show or hide these keys over the picture"},
        {"Alt+Enter, F11", "switch between the window and fullscreen"},
        {"F12", "mute and unmute the sound (\"muted\" in the title)"},
        {"F10, PrintScreen", "save the picture in the pictures folder"},
        {"closing the window", "end the program at once"},
    };
}

// These texts bind nothing. desktop_session::pace_key acts on F5 to F7 and stop_on_escape on ESC,
// so a change there needs a change here.
std::vector<cli::key_row> playback_keys() {
    return {
        {"F5", "pause a match played back, or go on"},
        {"F6, F7", "play it slower, faster: 1/2x, 1x, 2x, 4x, as fast as possible"},
        {"ESC", "stop playing it back"},
    };
}

std::string desktop_usage(const std::string &settings_file) {
    // Only gives the rows' lambdas something to refer to; it must stay alive until cli::usage has
    // returned.
    desktop_options unused;
    std::string keys = "Keys of the program (keys pressed with Ctrl, Alt or the system key never\n"
                       "reach the game):\n";
    std::vector<cli::key_row> all = desktop_keys();
    const std::vector<cli::key_row> playing = playback_keys();
    all.insert(all.end(), playing.begin(), playing.end());
    for (const std::string &line : cli::key_lines(all)) {
        keys += "  " + line + "\n";
    }
    // An empty `settings_file` makes the text name the general location instead of an actual path.
    return cli::usage(
        "usage: skyhurlers [OPTION]...",
        "Plays the game in a window, with the keyboard and the PC speaker.",
        desktop_option_table(unused),
        keys +
            "Without --record the last ten matches are\n"
            "kept in $XDG_STATE_HOME/skyhurlers/ (else ~/.local/state/skyhurlers/).\n"
            "The game remembers fullscreen, the window's scale and place, mute and the\n"
            "volume in " +
            (settings_file.empty() ? std::string("$XDG_CONFIG_HOME/skyhurlers/settings.ini")
                                   : settings_file) +
            "; the options win over it.\n"
            "The instructions (rules.txt) come from the current folder, else from the\n"
            "install's share/skyhurlers folder, else from the program's folder.\n"
            "A bad command line or match file gives status 2; a network game that ends on\n"
            "a fault (the server lost, the games out of step) gives status 1.\n");
}
