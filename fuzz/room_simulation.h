// A whole room played out in one thread on a simulated clock: the sequencer,
// its clients' sessions through the loopback link, and a schedule drawn from
// bytes (a seed's or a fuzzer's): every message's delay, connections cut, a
// damaged message, a late joiner and watchers, a player killed and back, and
// both seats pressing at every wait of the game. A watcher there from the
// start plays the game live; every other client's game is played afterwards
// on the keys it received. The invariants: every client received the same
// log (a prefix of it, if it was cut off), no player's key was lost or
// doubled, and every client's trace is the plain game's for the keys the
// seat rule let through, the same as the live watcher's for the same log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace room_simulation {

struct outcome {
    std::string failure; // the first invariant broken, one line; empty if none was
    std::size_t log_length = 0;
    int clients = 0; // every client that said hello, each comeback counted
    int cuts = 0;
    int kills = 0;
    long room_ms = 0; // how long the room went on, on the simulated clock
};

// Plays one room from `choices`; past their end every choice is 0. Reads
// rules.txt from the current directory (should a game show the instructions).
outcome simulate(const std::uint8_t *choices, std::size_t size);
// The same from a seed: a fixed number of bytes of a seeded generator.
outcome simulate_seed(std::uint32_t seed);

} // namespace room_simulation
