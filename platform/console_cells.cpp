// The console's 80 x 25 text cells on the graphics screen: each byte written
// repaints its 8 x 16 cell whole, the glyph in LIGHTGRAY on black.
#include "text.h"

#include "fonts/cell_font.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

constexpr std::uint8_t TEXT_COLOUR = 7; // LIGHTGRAY
constexpr std::uint8_t CELL_BACKGROUND = 0;

void paint_cell(framebuffer &fb, int column, int row, unsigned char code) {
    const cell_glyph &glyph = cell_glyph_for(code);
    const int left = (column - 1) * CELL_WIDTH;
    const int top = (row - 1) * CELL_HEIGHT;
    fb.mark_rows(top, top + CELL_HEIGHT - 1);
    for (int line = 0; line < CELL_HEIGHT; ++line) {
        std::uint8_t *pixel = fb.row(top + line) + left;
        const unsigned bits = glyph[static_cast<std::size_t>(line)];
        for (int dot = 0; dot < CELL_WIDTH; ++dot) {
            pixel[dot] = (bits & 0x80u >> dot) != 0 ? TEXT_COLOUR : CELL_BACKGROUND;
        }
    }
}

// Everything on the screen, graphics included, moves up one text row.
void scroll_up(framebuffer &fb) {
    const std::size_t row_bytes = SCREEN_WIDTH;
    const std::size_t kept = row_bytes * (SCREEN_HEIGHT - CELL_HEIGHT);
    std::memmove(fb.pixels.data(), fb.pixels.data() + row_bytes * CELL_HEIGHT, kept);
    std::memset(fb.pixels.data() + kept, CELL_BACKGROUND, row_bytes * CELL_HEIGHT);
    fb.mark_all();
}

void next_row(framebuffer &fb, console_cursor &cursor) {
    if (cursor.row < CONSOLE_ROWS) {
        ++cursor.row;
    } else {
        scroll_up(fb);
    }
}

} // namespace

void console_write(framebuffer &fb, console_cursor &cursor, const char *bytes, std::size_t count) {
    if (bytes == nullptr || count == 0) {
        return;
    }
    cursor.column = std::clamp(cursor.column, 1, CONSOLE_COLUMNS);
    cursor.row = std::clamp(cursor.row, 1, CONSOLE_ROWS);
    for (std::size_t i = 0; i < count; ++i) {
        // Unsigned, so that a byte above 127 picks the box and not a negative index.
        const auto code = static_cast<unsigned char>(bytes[i]);
        switch (code) {
        case '\n':
            cursor.column = 1;
            next_row(fb, cursor);
            break;
        case '\r':
            cursor.column = 1;
            break;
        case '\b':
            cursor.column = std::max(cursor.column - 1, 1);
            break;
        default:
            paint_cell(fb, cursor.column, cursor.row, code);
            if (++cursor.column > CONSOLE_COLUMNS) {
                cursor.column = 1;
                next_row(fb, cursor);
            }
            break;
        }
    }
}

} // namespace pc
