// One room: the clock value and codes it was made with, the ordered key log,
// the digests reported at each key wait, and who is in it.
#pragma once

#include "net/protocol.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace net {

struct room {
    std::uint32_t clock_value = 0;
    std::string join_code;
    std::string watch_code;
    bytes log;
    bytes log_seats; // the seats each key came from
    // The token each seat is bound to (0 while free), whether a client holds
    // it now, and since when none has (stamped by the sweep, -1 while held).
    std::uint64_t seat_token[2] = {0, 0};
    bool seat_held[2] = {false, false};
    long seat_away_since_ms[2] = {-1, -1};
    std::uint64_t maker = 0; // the token that made the room
    // digests[p]: the first digest reported when a game waited for key p.
    std::vector<std::optional<std::uint64_t>> digests;
    // How many keys came from each player's token, for a player who comes back.
    std::map<std::uint64_t, std::uint32_t> typed_by;
    std::vector<std::uint64_t> players;
    std::vector<std::uint64_t> watchers;
    long empty_since_ms = -1; // when the last client left; -1 while someone is in it

    bool empty() const { return players.empty() && watchers.empty(); }
};

} // namespace net
