// Two screen-sized buffers of 32-bit pixels, shared by the palette benchmark
// and its memcpy baseline so both touch the same memory.
#pragma once

#include "platform/palette.h"

#include <cstdint>
#include <vector>

namespace bench {

struct converted_buffers {
    std::vector<std::uint32_t> picture = std::vector<std::uint32_t>(pc::SCREEN_PIXELS, 0);
    std::vector<std::uint32_t> copy = std::vector<std::uint32_t>(pc::SCREEN_PIXELS, 0);
};

inline converted_buffers &converted() {
    static converted_buffers buffers;
    return buffers;
}

} // namespace bench
