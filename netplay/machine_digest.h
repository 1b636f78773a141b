// Network play on a client: the key stream from the sequencer, and the digest
// that lets the sequencer see two copies of the game go out of step. This
// file: the digest of one copy's state when it waits for a key.
#pragma once

#include <cstdint>

namespace netplay {

// A hash of the picture, the console's cursor and the random generator's state.
std::uint64_t machine_digest();

} // namespace netplay
