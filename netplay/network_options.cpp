// Each row checks its value whole: an address, a code of the right form, a
// share I/N with I < N, a key count within the log's cap.
#include "network_options.h"

#include "cli/host_address.h"
#include "net/codes.h"

namespace netplay {

namespace {

// Turns command-line values into network_options through rows whose callbacks check a value and
// store it, or return false with a reason. The callbacks hold a reference to the options, which
// must therefore outlive the rows. Single values are judged in the rows; combinations are left to
// check_network_options(), which has to run after all the rows, since options may come in any
// order. seats_to_ask() then turns the stored seats, the wanted role and the computer's sides into
// the seats for the hello.
cli::option room_row(const char *name, net::role wanted, network_options &options) {
    const bool with_code = wanted != net::role::create;
    const char *help = wanted == net::role::create
                           ? "make a room there and play in it; prints its codes"
                       : wanted == net::role::join ? "play in the room with that join code"
                                                   : "watch the room with that watch code";
    return {name, with_code ? "HOST[:P] CODE" : "HOST[:P]", help,
            [&options, name, wanted, with_code](const std::string &value, std::string &error) {
                // All the room rows share this one field, so a second room option is refused, even
                // the same one given twice.
                if (options.room) {
                    error = "--create, --join, --watch and --host: only one of them";
                    return false;
                }
                // Filled in apart and stored only when every check has passed, so a refused value
                // leaves options.room unset.
                room_address room;
                room.wanted = wanted;
                // The address and the code come as one value split at the first space; for a
                // create row npos makes the substr below take the whole value.
                const std::size_t space = with_code ? value.find(' ') : std::string::npos;
                if (!cli::parse_host(value.substr(0, space), room.host, room.port, error)) {
                    error = std::string(name) + ": " + error;
                    return false;
                }
                if (with_code) {
                    room.code = net::normal_code(value.substr(space + 1));
                    if (!net::well_formed_code(room.code)) {
                        error = std::string(name) + ": '" + value.substr(space + 1) +
                                "' is not a room code (12 letters and digits)";
                        return false;
                    }
                }
                options.room = room;
                return true;
            },
            with_code ? 1 : 0};
}

} // namespace

std::vector<cli::option> room_option_rows(network_options &options) {
    return {room_row("--join", net::role::join, options),
            room_row("--watch", net::role::watch, options),
            {"--seats", "1|2|both",
             "the room's seats to play in: player 1's, player 2's or both\n(two people at one "
             "keyboard); default: the maker player 1's,\na joiner the first free",
             [&options](const std::string &value, std::string &error) {
                 // 0 stands for no match here, so it never reaches options.seats; leaving the
                 // option out keeps that field empty instead.
                 const std::uint8_t seats = value == "1"      ? net::SEAT_1
                                            : value == "2"    ? net::SEAT_2
                                            : value == "both" ? net::BOTH_SEATS
                                                              : 0;
                 if (seats == 0) {
                     error = "--seats takes 1, 2 or both, not '" + value + "'";
                     return false;
                 }
                 options.seats = seats;
                 return true;
             }}};
}

std::vector<cli::option> harness_network_rows(network_options &options) {
    return {
        room_row("--create", net::role::create, options),
        {"--share", "I/N|each",
         "type the --keys script's keys I, I+N, I+2N, ... in the room;\neach: its next key at "
         "every wait of the game, whatever\nthe others type (two players pressing at once)",
         [&options](const std::string &value, std::string &error) {
             if (value == "each") {
                 options.each_wait = true;
                 options.shared = true;
                 return true;
             }
             const std::size_t slash = value.find('/');
             long turn = 0;
             long of = 0;
             if (slash == std::string::npos ||
                 !cli::whole_number("--share's N", value.substr(slash + 1), 1, 64, of, error) ||
                 !cli::whole_number("--share's I", value.substr(0, slash), 0, of - 1, turn,
                                    error)) {
                 // Replaces whatever reason whole_number gave, so each malformed share gets the
                 // same message.
                 error = "--share needs I/N with 0 <= I < N <= 64, or each, not '" + value + "'";
                 return false;
             }
             options.turn = static_cast<int>(turn);
             options.of = static_cast<int>(of);
             options.shared = true;
             return true;
         }},
        {"--stop-after", "N",
         "end when the game waits for key N of the room (default:\nthe script's length; a "
         "watcher without it watches to the end)",
         [&options](const std::string &value, std::string &error) {
             long count = 0;
             // 0 is a valid count, and the optional keeps it apart from an option not given.
             if (!cli::whole_number("--stop-after", value, 0, static_cast<long>(net::LOG_CAP),
                                    count, error)) {
                 return false;
             }
             options.stop_after = static_cast<std::size_t>(count);
             return true;
         }},
    };
}

std::uint8_t seats_to_ask(const network_options &options, net::role wanted, bool computer_plays_1,
                          bool computer_plays_2) {
    // An explicit choice wins over the computer's sides, except for a watcher, who gets 0 below.
    if (options.seats && wanted != net::role::watch) {
        return *options.seats;
    }
    switch (wanted) {
    case net::role::create:
        // A maker whose computer plays side 2 needs both seats, as the maker still takes seat 1.
        return computer_plays_2 ? net::BOTH_SEATS : net::SEAT_1;
    case net::role::join:
        // 0 names no seat and leaves a joiner with the first free one.
        return computer_plays_1 && computer_plays_2 ? net::BOTH_SEATS : 0;
    default:
        return 0;
    }
}

bool check_network_options(const network_options &options, std::string &error) {
    // Has to come first: past it, shared implies a room, which the last check relies on when it
    // reads options.room without testing it.
    if ((options.shared || options.stop_after || options.seats) && !options.room) {
        error = "--share, --stop-after and --seats go with --create, --join or --watch";
        return false;
    }
    if (options.seats && options.room && options.room->wanted == net::role::watch) {
        error = "--seats: a watcher sits in no seat";
        return false;
    }
    // With each, the number of keys in the room depends on the other players too, so this side's
    // script length cannot say when to end.
    if (options.each_wait && !options.stop_after) {
        error = "--share each needs --stop-after: how many of the room's keys, every "
                "player's presses, to play";
        return false;
    }
    if (options.shared && options.room->wanted == net::role::watch) {
        error = "--share: a watcher types nothing";
        return false;
    }
    return true;
}

} // namespace netplay
