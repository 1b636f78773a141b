// The picture as a back end shows it: each palette index of the framebuffer
// turned into a 32-bit pixel through a table of the 16 colours.
#pragma once

#include "framebuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

constexpr int SCREEN_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT;

// Writes SCREEN_PIXELS values to `out`, row by row: out[i] = lookup[pixels[i] & 15].
void convert_palette(const framebuffer &fb, const std::array<std::uint32_t, 16> &lookup,
                     std::uint32_t *out);

// The same for `count` indices from `from`, for back ends that convert a part.
void convert_palette(const std::uint8_t *from, std::size_t count,
                     const std::array<std::uint32_t, 16> &lookup, std::uint32_t *out);

} // namespace pc
