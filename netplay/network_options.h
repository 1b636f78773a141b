// The harness's network options, taken out of its command line before the
// rest is read: which room to make, join or watch, and this side's share of
// the key script.
#pragma once

#include "netplay/network_keys.h"

#include <optional>
#include <string>
#include <vector>

namespace netplay {

struct network_options {
    std::optional<room_address> room;
    int turn = 0;
    int of = 1;
    std::optional<std::size_t> stop_after;
};

// Removes the network options from `arguments`; false with a one-line reason
// on a bad one.
bool take_network_options(std::vector<std::string> &arguments, network_options &options,
                          std::string &error);

// The lines --help adds for them.
const char *network_usage();

} // namespace netplay
