// A read-only look at the machine's state: the random generator's, and a
// digest of everything a copy of the game shows. Network play compares copies
// of the game by it; nothing here changes the machine or its trace.
#pragma once

#include "text.h"

#include <cstdint>

namespace pc {

std::uint32_t random_state();

// A hash of the picture, the console's cursor and the random generator's
// state: equal in two copies of the game that are in step.
std::uint64_t machine_digest();

} // namespace pc
