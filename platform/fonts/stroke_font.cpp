// The stroked font's glyphs come from a Hershey font of the build machine,
// turned into a table by tools/fontgen (see CREDITS.md); the box for codes
// without a glyph is drawn here, the height of a small letter.
#include "stroke_font.h"

namespace pc {

namespace {

#include "stroke_font_data.inc"

constexpr stroke_point BOX_POINTS[] = {{-5, -5}, {5, -5}, {5, 9}, {-5, 9}, {-5, -5}};
constexpr stroke_glyph BOX = {-8, 8, -5, 5, BOX_POINTS, 5};

} // namespace

const stroke_glyph &stroke_glyph_for(unsigned char code) {
    return code >= 32 && code <= 126 ? STROKE_GLYPHS[code - 32] : BOX;
}

stroke_metrics stroke_font_metrics() { return {STROKE_CAP_TOP, STROKE_BASELINE}; }

} // namespace pc
