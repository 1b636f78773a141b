// The stroked font of the graphics text (font 1): glyphs as polylines in font
// units, y growing downward, x = 0 and y = 0 at the glyph's centre.
#pragma once

#include <cstdint>

namespace pc {

struct stroke_point {
    std::int8_t x;
    std::int8_t y;
};

// Between two strokes of a glyph; never a real point.
constexpr stroke_point PEN_UP = {-128, -128};

struct stroke_glyph {
    std::int8_t left;           // where the pen stands as the glyph starts
    std::int8_t right;          // where the next glyph starts
    std::int8_t ink_left;       // leftmost ink (the bearings for a glyph without ink)
    std::int8_t ink_right;      // rightmost ink
    const stroke_point *points; // PEN_UP between strokes
    int count;                  // points, PEN_UP markers included
};

struct stroke_metrics {
    int cap_top;  // the row of units where capitals start
    int baseline; // the row of units where capitals stand
};

// Codes 32..126 have their glyph; every other code gets a small hollow box.
const stroke_glyph &stroke_glyph_for(unsigned char code);
stroke_metrics stroke_font_metrics();

} // namespace pc
