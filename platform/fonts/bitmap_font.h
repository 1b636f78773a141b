// The 8 x 8 bitmap font of the graphics text (font 0), drawn for this game.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// Eight rows, top first; the leftmost pixel is the high bit. Capitals and
// digits stand on rows 0 to 6, descenders use row 7, column 7 stays blank.
using bitmap_glyph = std::array<std::uint8_t, 8>;

// Codes 32..126 have their glyph; every other code gets a small hollow box.
const bitmap_glyph &bitmap_glyph_for(unsigned char code);

} // namespace pc
