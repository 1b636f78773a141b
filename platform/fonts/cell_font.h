// The 8 x 16 font of the console's text cells.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// Sixteen rows, top first; the leftmost pixel is the high bit.
using cell_glyph = std::array<std::uint8_t, 16>;

// Codes 32..126 have their glyph; every other code gets a small hollow box.
const cell_glyph &cell_glyph_for(unsigned char code);

} // namespace pc
