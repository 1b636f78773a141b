// The graphics text of outtextxy: the 8 x 8 bitmap font and the stroked font,
// placed by the justification around (x, y). Only the glyphs' pixels are set.
//
// Every text has a box, and the justification places that box:
//   font 0: 8 * size pixels per character wide, 8 * size high;
//   font 1: from the leftmost ink of the first glyph to the rightmost ink of
//           the last, and from the capitals' top row to their baseline row;
//           descenders and brackets reach below or above it.
// Left puts the box's first column on x, right its last column, centre its
// first column on x - width / 2; top puts its first row on y, bottom its last
// row, centre its first row on y - height / 2.
#include "text.h"

#include "fonts/bitmap_font.h"
#include "fonts/stroke_font.h"
#include "raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pc {

namespace {

using i64 = std::int64_t;

// Far beyond any use; keeps every coordinate well inside 64 bits.
constexpr int LARGEST_SIZE = 64;

i64 box_left(int x, i64 width, int horizontal) {
    switch (horizontal) {
    case CENTER_TEXT:
        return x - width / 2;
    case RIGHT_TEXT:
        return x - width + 1;
    default:
        return x;
    }
}

i64 box_top(int y, i64 height, int vertical) {
    switch (vertical) {
    case BOTTOM_TEXT:
        return y - height + 1;
    case CENTER_TEXT:
        return y - height / 2;
    default:
        return y;
    }
}

void draw_bitmap_text(framebuffer &fb, int x, int y, const unsigned char *text, std::size_t length,
                      int size, int horizontal, int vertical, std::uint8_t colour) {
    const i64 cell = 8 * static_cast<i64>(size);
    const i64 left = box_left(x, cell * static_cast<i64>(length), horizontal);
    const i64 top = box_top(y, cell, vertical);
    for (std::size_t i = 0; i < length; ++i) {
        const bitmap_glyph &glyph = bitmap_glyph_for(text[i]);
        const i64 glyph_left = left + cell * static_cast<i64>(i);
        for (int row = 0; row < 8; ++row) {
            const unsigned bits = glyph[static_cast<std::size_t>(row)];
            // Each run of set dots becomes one span per pixel row of the dot.
            for (int column = 0; column < 8;) {
                if ((bits & 0x80u >> column) == 0) {
                    ++column;
                    continue;
                }
                const int run_start = column;
                while (column < 8 && (bits & 0x80u >> column) != 0) {
                    ++column;
                }
                const i64 x1 = glyph_left + run_start * static_cast<i64>(size);
                const i64 x2 = glyph_left + column * static_cast<i64>(size) - 1;
                const i64 y1 = top + row * static_cast<i64>(size);
                for (i64 dy = 0; dy < size; ++dy) {
                    draw_span(fb, y1 + dy, x1, x2, colour);
                }
            }
        }
    }
}

// Font units to pixels at `size`: size / 4 pixels per unit, halves rounded up,
// in integers so that every machine places the same pixels.
i64 to_pixels(i64 units, int size) {
    const i64 scaled = units * size + 2;
    return scaled >= 0 ? scaled / 4 : -((-scaled + 3) / 4);
}

int clamp_to_int(i64 value) {
    return static_cast<int>(std::clamp<i64>(value, -(i64{1} << 30), i64{1} << 30));
}

void draw_stroked_text(framebuffer &fb, int x, int y, const unsigned char *text, std::size_t length,
                       int size, int horizontal, int vertical, std::uint8_t colour) {
    const stroke_metrics metrics = stroke_font_metrics();
    // Positions in font units along the line: a glyph's own x = 0 stands at
    // pen - left, and the next glyph's pen is this one's pen + right - left.
    const stroke_glyph &first = stroke_glyph_for(text[0]);
    const i64 ink_start = -first.left + first.ink_left;
    i64 pen = 0;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        const stroke_glyph &glyph = stroke_glyph_for(text[i]);
        pen += glyph.right - glyph.left;
    }
    const stroke_glyph &last = stroke_glyph_for(text[length - 1]);
    const i64 ink_end = pen - last.left + last.ink_right;

    const i64 width = to_pixels(ink_end - ink_start, size) + 1;
    const i64 height = to_pixels(metrics.baseline - metrics.cap_top, size) + 1;
    const i64 left = box_left(x, width, horizontal);
    const i64 top = box_top(y, height, vertical);

    pen = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const stroke_glyph &glyph = stroke_glyph_for(text[i]);
        const i64 origin = pen - glyph.left - ink_start;
        bool pen_down = false;
        int from_x = 0;
        int from_y = 0;
        for (int p = 0; p < glyph.count; ++p) {
            const stroke_point point = glyph.points[p];
            if (point.x == PEN_UP.x && point.y == PEN_UP.y) {
                pen_down = false;
                continue;
            }
            const int to_x = clamp_to_int(left + to_pixels(origin + point.x, size));
            const int to_y = clamp_to_int(top + to_pixels(point.y - metrics.cap_top, size));
            if (pen_down) {
                draw_line(fb, from_x, from_y, to_x, to_y, colour);
            }
            pen_down = true;
            from_x = to_x;
            from_y = to_y;
        }
        pen += glyph.right - glyph.left;
    }
}

} // namespace

void draw_text(framebuffer &fb, int x, int y, const char *text, const text_style &style,
               std::uint8_t colour) {
    fb.mark_all(); // any size and direction may reach any row
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    // Bytes above 127 must index the tables as 128..255, never as negatives.
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    const std::size_t length = std::strlen(text);
    const int size = std::clamp(style.size, 1, LARGEST_SIZE);
    if (style.font == TRIPLEX_FONT) {
        draw_stroked_text(fb, x, y, bytes, length, size, style.horizontal, style.vertical, colour);
    } else {
        draw_bitmap_text(fb, x, y, bytes, length, size, style.horizontal, style.vertical, colour);
    }
}

} // namespace pc
