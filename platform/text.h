// Text on the framebuffer: the graphics text of outtextxy (8 x 8 bitmap font
// and stroked font, justified around a point) and the 80 x 25 console cells.
#pragma once

#include "pc.h"

#include "framebuffer.h"

#include <cstddef>
#include <cstdint>

namespace pc {

struct text_style {
    int font = DEFAULT_FONT;    // or TRIPLEX_FONT, the stroked one
    int direction = HORIZ_DIR;  // only horizontal text is drawn
    int size = 1;               // magnification
    int horizontal = LEFT_TEXT; // CENTER_TEXT, RIGHT_TEXT
    int vertical = TOP_TEXT;    // BOTTOM_TEXT, CENTER_TEXT
};

// Sets only the glyphs' pixels, in `colour`.
void draw_text(framebuffer &fb, int x, int y, const char *text, const text_style &style,
               std::uint8_t colour);

constexpr int CONSOLE_COLUMNS = 80;
constexpr int CONSOLE_ROWS = 25;
constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 16;

struct console_cursor {
    int column = 1; // 1-based
    int row = 1;
};

// Writes bytes at the cursor, one cell each, repainting each cell whole
// (glyph LIGHTGRAY, the rest black); "\n", "\r" and "\b" move the cursor;
// past the last row the whole screen scrolls up one text row.
void console_write(framebuffer &fb, console_cursor &cursor, const char *bytes, std::size_t count);

// What printf and fputs do with their bytes, NUL bytes too: traced as `call`,
// then written at the console's cursor. A trace's replay writes its text so.
void console_text(const char *call, const char *bytes, std::size_t count);

} // namespace pc
