// The console font's glyphs come from a console font of the build machine,
// turned into a table by tools/fontgen (see CREDITS.md); the box for codes
// without a glyph is drawn here.
#include "cell_font.h"

#include <cstddef>

namespace pc {

namespace {

#include "cell_font_data.inc"

constexpr int GLYPH_COUNT = 95 + 1; // codes 32..126, then the box

constexpr std::array<cell_glyph, GLYPH_COUNT> make_glyphs() {
    std::array<cell_glyph, GLYPH_COUNT> glyphs{};
    for (std::size_t index = 0; index + 1 < GLYPH_COUNT; ++index) {
        for (std::size_t row = 0; row < 16; ++row) {
            glyphs[index][row] = CELL_GLYPHS[index][row];
        }
    }
    cell_glyph &box = glyphs[GLYPH_COUNT - 1];
    box[4] = 0x7E;
    for (std::size_t row = 5; row < 12; ++row) {
        box[row] = 0x42;
    }
    box[12] = 0x7E;
    return glyphs;
}

constexpr std::array<cell_glyph, GLYPH_COUNT> GLYPHS = make_glyphs();

} // namespace

const cell_glyph &cell_glyph_for(unsigned char code) {
    const int index = code >= 32 && code <= 126 ? code - 32 : GLYPH_COUNT - 1;
    return GLYPHS[static_cast<std::size_t>(index)];
}

} // namespace pc
