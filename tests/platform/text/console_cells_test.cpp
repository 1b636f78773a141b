// The console's text cells: whole-cell repaint, the cursor's moves, wrapping
// and scrolling the whole screen.
#include "support/text_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using text_test::black_screen;

// The length is passed explicitly, so NUL bytes in the string are written too. The caller's cursor
// is moved in place and can be checked afterwards.
void write(pc::framebuffer &fb, pc::console_cursor &cursor, const std::string &bytes) {
    pc::console_write(fb, cursor, bytes.data(), bytes.size());
}

// The colours found in cell (column, row), as a bit set.
unsigned colours_in_cell(const pc::framebuffer &fb, int column, int row) {
    // Bit n stands for colour n, so a cell holding black and colour 7 gives 1 + 128 = 129. Columns
    // and rows count from 1, hence the subtraction when finding the pixel.
    unsigned found = 0;
    for (int y = 0; y < pc::CELL_HEIGHT; ++y) {
        for (int x = 0; x < pc::CELL_WIDTH; ++x) {
            found |= 1u << fb.at((column - 1) * 8 + x, (row - 1) * 16 + y);
        }
    }
    return found;
}

// Turns a cell into a string of 128 characters, row by row, with '#' for colour 7 and '.' for the
// rest, so that two glyphs can be compared with ==.
std::string cell_picture(const pc::framebuffer &fb, int column, int row) {
    std::string picture;
    for (int y = 0; y < pc::CELL_HEIGHT; ++y) {
        for (int x = 0; x < pc::CELL_WIDTH; ++x) {
            picture += fb.at((column - 1) * 8 + x, (row - 1) * 16 + y) == 7 ? '#' : '.';
        }
    }
    return picture;
}

void fill(pc::framebuffer &fb, std::uint8_t colour) { fb.pixels.fill(colour); }

constexpr unsigned BLACK_ONLY = 1u << 0;
constexpr unsigned GLYPH_ON_BLACK = 1u << 0 | 1u << 7;

TEST(ConsoleCells, EachWrittenCellIsRepaintedWhole) {
    struct paint_case {
        char code;
        unsigned colours;
    };
    const paint_case cases[] = {
        {' ', BLACK_ONLY}, {'A', GLYPH_ON_BLACK}, {'~', GLYPH_ON_BLACK}, {'\0', GLYPH_ON_BLACK}};
    for (const paint_case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        auto fb = black_screen();
        // Colour 12 is neither the text colour nor its background, so a pixel the write left alone
        // inside the cell would show up in the set, and a pixel spilled into a neighbour would
        // too.
        fill(*fb, 12);
        pc::console_cursor cursor{10, 5};
        write(*fb, cursor, std::string(1, c.code));
        EXPECT_EQ(colours_in_cell(*fb, 10, 5), c.colours);
        EXPECT_EQ(colours_in_cell(*fb, 9, 5), 1u << 12);
        EXPECT_EQ(colours_in_cell(*fb, 11, 5), 1u << 12);
        EXPECT_EQ(colours_in_cell(*fb, 10, 4), 1u << 12);
        EXPECT_EQ(colours_in_cell(*fb, 10, 6), 1u << 12);
        EXPECT_TRUE(fb->changed());
    }
}

// Cell (c, r) is the 8 x 16 box whose top-left pixel is (8 (c - 1), 16 (r - 1)).
TEST(ConsoleCells, CellsSitOnTheirGrid) {
    // The lower right sample is row 24, not 25, because writing column 80 of row 25 scrolls the
    // screen and would move the cell away. For {41, 13} the box starts at pixel (320, 192) and
    // ends at (327, 207).
    const pc::console_cursor cells[] = {{1, 1}, {80, 1}, {1, 25}, {80, 24}, {41, 13}};
    for (const pc::console_cursor &cell : cells) {
        SCOPED_TRACE(std::to_string(cell.column) + "," + std::to_string(cell.row));
        auto fb = black_screen();
        fill(*fb, 12);
        pc::console_cursor cursor = cell;
        write(*fb, cursor, "\x7f");
        const int left = 8 * (cell.column - 1);
        const int top = 16 * (cell.row - 1);
        // The extent of the black pixels is measured, not that of the glyph, as the background
        // reaches the edges of the cell.
        EXPECT_EQ(text_test::ink_box(*fb, 0), (text_test::box{left, top, left + 7, top + 15}));
        EXPECT_EQ(text_test::ink_box(*fb, 7).empty(), false);
    }
}

// Odd codes draw one visible box each, all alike; a space draws nothing.
TEST(ConsoleCells, CodesWithoutAGlyphDrawTheBox) {
    auto fb = black_screen();
    pc::console_cursor cursor{1, 1};
    // The length 7 is needed because the literal begins with a NUL. Escape and tab are drawn like
    // the other odd codes here, so six boxes and a space leave the cursor at column 8.
    write(*fb, cursor, std::string("\0\x1b\x09\xc8\x80\xff ", 7));
    const std::string box = cell_picture(*fb, 1, 1);
    EXPECT_NE(box.find('#'), std::string::npos);
    for (int column = 2; column <= 6; ++column) {
        EXPECT_EQ(cell_picture(*fb, column, 1), box) << "column " << column;
    }
    EXPECT_EQ(cell_picture(*fb, 7, 1).find('#'), std::string::npos);
    EXPECT_NE(cell_picture(*fb, 8, 1), box);
    EXPECT_EQ(cursor.column, 8);
}

TEST(ConsoleCells, ControlCodesMoveTheCursor) {
    struct move_case {
        const char *name;
        pc::console_cursor start;
        std::string bytes;
        pc::console_cursor end;
    };
    // Wrapping happens as soon as column 80 is written: from column 79, 'a' goes to 79, 'b' to 80,
    // and 'c' to column 1 of the next row, leaving the cursor at 2. Backspace stops at column 1
    // and does not climb to the row above.
    const move_case cases[] = {
        {"a character", {5, 3}, "x", {6, 3}},
        {"after column 80", {80, 3}, "x", {1, 4}},
        {"three past column 80", {79, 3}, "abc", {2, 4}},
        {"newline", {17, 3}, "\n", {1, 4}},
        {"carriage return", {17, 3}, "\r", {1, 3}},
        {"backspace", {17, 3}, "\b", {16, 3}},
        {"backspace at column 1", {1, 3}, "\b\b", {1, 3}},
        {"echo of a rubout", {17, 3}, "\b \b", {16, 3}},
        {"newline on the last row", {40, 25}, "\n", {1, 25}},
        {"column 80 of the last row", {80, 25}, "x", {1, 25}},
        {"a whole line", {1, 10}, std::string(80, '-'), {1, 11}},
    };
    for (const move_case &c : cases) {
        SCOPED_TRACE(c.name);
        auto fb = black_screen();
        pc::console_cursor cursor = c.start;
        write(*fb, cursor, c.bytes);
        EXPECT_EQ(cursor.column, c.end.column);
        EXPECT_EQ(cursor.row, c.end.row);
    }
}

TEST(ConsoleCells, BackspaceDoesNotErase) {
    auto fb = black_screen();
    pc::console_cursor cursor{1, 1};
    write(*fb, cursor, "AB\b");
    EXPECT_EQ(cursor.column, 2);
    EXPECT_NE(cell_picture(*fb, 2, 1).find('#'), std::string::npos);
    // A space repaints its whole cell in black, which is what removes the 'B' that the backspace
    // left standing.
    write(*fb, cursor, " ");
    EXPECT_EQ(cell_picture(*fb, 2, 1).find('#'), std::string::npos);
}

TEST(ConsoleCells, NewlineAndReturnDoNotPaint) {
    auto fb = black_screen();
    fill(*fb, 12);
    pc::console_cursor cursor{5, 5};
    write(*fb, cursor, "\n\r\b");
    EXPECT_EQ(text_test::ink_box(*fb, 12), (text_test::box{0, 0, 639, 479}));
    // The box of colour 12 gives just its outer extent and would miss a hole in the middle, so
    // black is looked for separately.
    EXPECT_EQ(text_test::ink_box(*fb, 0).empty(), true);
}

void paint_pattern(pc::framebuffer &fb) {
    for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
            // The colours run from 1 to 15 and never 0, so rows blackened by a scroll stand out. A
            // shift of 16 rows changes the colour at each place, as 16 is not a multiple of 15.
            fb.row(y)[x] = static_cast<std::uint8_t>(1 + (x * 3 + y) % 15);
        }
    }
}

// Past row 25 the whole picture, graphics included, moves up 16 pixel rows
// and the bottom 16 rows of the screen are black.
TEST(ConsoleCells, ScrollingMovesTheWholeScreenUp) {
    struct scroll_case {
        const char *name;
        int start_row;
        std::string bytes;
        int scrolls;
    };
    // From row 20, five newlines reach row 25 and the sixth scrolls, so six give one scroll and
    // four give none.
    const scroll_case cases[] = {
        {"a newline on row 25", 25, "\n", 1},
        {"two newlines on row 25", 25, "\n\n", 2},
        {"six newlines from row 20", 20, "\n\n\n\n\n\n", 1},
        {"four newlines from row 20", 20, "\n\n\n\n", 0},
    };
    for (const scroll_case &c : cases) {
        SCOPED_TRACE(c.name);
        auto fb = black_screen();
        paint_pattern(*fb);
        // This is a copy, taken before the write changes the picture.
        const auto before = fb->pixels;
        pc::console_cursor cursor{7, c.start_row};
        write(*fb, cursor, c.bytes);
        EXPECT_EQ(cursor.row, std::min(25, c.start_row + static_cast<int>(c.bytes.size())));
        EXPECT_EQ(cursor.column, 1);
        // The 25 text rows cover 400 of the 480 pixel rows, but the strip below them moves as
        // well. After one scroll, pixel row 463 holds the old row 479, and rows 464 to 479 are
        // black.
        const int shift = 16 * c.scrolls;
        for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
                const int source = y + shift;
                const std::uint8_t expected =
                    source < pc::SCREEN_HEIGHT ? before[static_cast<std::size_t>(source * 640 + x)]
                                               : 0;
                ASSERT_EQ(fb->at(x, y), expected) << x << "," << y;
            }
        }
    }
}

// Filling row 25 to its end scrolls once: the line just written moves up to
// row 24, the cursor waits at column 1 of row 25.
TEST(ConsoleCells, WritingTheLastCellScrolls) {
    auto fb = black_screen();
    paint_pattern(*fb);
    const auto before = fb->pixels;
    pc::console_cursor cursor{1, 25};
    // The final 'X' differs from the dashes, so a last cell that was lost or misplaced in the
    // scroll would be noticed.
    write(*fb, cursor, std::string(79, '-') + "X");
    EXPECT_EQ(cursor.column, 1);
    EXPECT_EQ(cursor.row, 25);

    // The same line written directly on row 24 wraps to row 25 without scrolling, which gives the
    // expected glyphs without spelling out their shapes.
    auto reference = black_screen();
    pc::console_cursor on_24{1, 24};
    write(*reference, on_24, std::string(79, '-') + "X");
    for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(cell_picture(*fb, column, 24), cell_picture(*reference, column, 24));
    }
    EXPECT_EQ(fb->at(5, 0), before[16 * 640 + 5]);
    EXPECT_EQ(fb->at(5, 479), 0);
}

TEST(ConsoleCells, ACursorOffTheGridIsBroughtOntoIt) {
    auto fb = black_screen();
    // Column 0 is raised to 1 and row 99 lowered to 25 before the 'Z' is drawn, after which the
    // cursor steps to column 2.
    pc::console_cursor cursor{0, 99};
    write(*fb, cursor, "Z");
    EXPECT_EQ(cursor.column, 2);
    EXPECT_EQ(cursor.row, 25);
    EXPECT_NE(cell_picture(*fb, 1, 25).find('#'), std::string::npos);
}

} // namespace
