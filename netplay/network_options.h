// The network options of a program's command line, as rows of its option
// table: which room to make, join or watch, and (for the harness) this side's
// share of a key script.
#pragma once

#include "cli/option_table.h"
#include "netplay/socket_link.h"

#include <optional>
#include <string>
#include <vector>

namespace netplay {

struct network_options {
    std::optional<room_address> room;
    int turn = 0; // types the script's keys turn, turn + of, ...
    int of = 1;
    bool shared = false;
    bool each_wait = false; // --share each: the script's next key at every wait
    std::optional<std::size_t> stop_after;
    std::optional<std::uint8_t> seats; // --seats: those asked for in the room
};

// --join HOST[:P] CODE, --watch HOST[:P] CODE and --seats 1|2|both.
std::vector<cli::option> room_option_rows(network_options &options);
// --create HOST[:P], --share I/N|each, --stop-after N: the harness's own.
std::vector<cli::option> harness_network_rows(network_options &options);

// The seats a client asks for in its hello: those of --seats; else a maker
// sits in player 1's, a joiner in the first free, and a computer playing a
// side here sits in that side's.
std::uint8_t seats_to_ask(const network_options &options, net::role wanted, bool computer_plays_1,
                          bool computer_plays_2);

// The combinations that make no sense; false with a one-line reason.
bool check_network_options(const network_options &options, std::string &error);

} // namespace netplay
