// The "fill" picture's filter: the picture enlarged by the whole multiple
// that just covers the window, then brought to the window's size by a linear
// filter. Pixels stay sharp squares; only the one window pixel on each
// boundary that falls between two source pixels blends them.
#pragma once

#include <cstdint>
#include <vector>

namespace pc::desktop {

// Which source pixels a window pixel shows along one axis, and how much of the
// second one (0..256; 0: the first alone).
struct sharp_tap {
    int first = 0;
    int second = 0;
    int weight = 0;
};

std::vector<sharp_tap> sharp_taps(int source_size, int window_size);

// Two 8-bit-per-channel pixels mixed, `weight` / 256 of `b`, in any channel order.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
    const auto w = static_cast<std::uint32_t>(weight);
    const std::uint32_t keep = 256 - w;
    const std::uint32_t odd =
        (((a & 0x00ff00ffu) * keep + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
    const std::uint32_t even =
        ((((a >> 8) & 0x00ff00ffu) * keep + ((b >> 8) & 0x00ff00ffu) * w)) & 0xff00ff00u;
    return odd | even;
}

} // namespace pc::desktop
