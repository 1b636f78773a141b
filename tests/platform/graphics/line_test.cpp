// Lines: both end points, the same pixels in both directions, one pixel per
// step of the longer axis, and clipping that leaves the visible part unchanged.
#include "platform/raster.h"
#include "support/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using graphics_test::picture;
using graphics_test::pixel_set;
using graphics_test::pixels_of;

// The line as a formula: along the longer axis every step, the other axis
// rounded (halves away from the end point that comes first: the left one for
// mostly-horizontal lines, the upper one otherwise), kept where on the screen.
pixel_set expected_line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    // The coordinates are 64 bits wide so that the difference between two int values cannot
    // overflow. The loop visits each step of the longer axis, on the screen or not, so its cost
    // grows with the full length of the line.
    const std::int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    const bool x_major = dx >= dy;
    // Starting from the left or upper end makes the result the same for both drawing directions,
    // halves included. Exact diagonals count as mostly horizontal.
    if (x_major ? x1 > x2 : y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const std::int64_t length = std::max(dx, dy), minor = std::min(dx, dy);
    pixel_set line;
    for (std::int64_t t = 0; t <= length; ++t) {
        // This is t * minor / length rounded to the nearest whole number, halves up, without
        // fractions. From (2,0) to (4,4), length is 4 and minor 2, so t = 1 gives (4 + 4) / 8 = 1
        // and t = 2 gives 12 / 8 = 1: columns 2, 3, 3, 4, 4. A single point has length 0 and must
        // skip the division.
        const std::int64_t offset = length == 0 ? 0 : (2 * t * minor + length) / (2 * length);
        const std::int64_t x = x_major ? x1 + t : x1 + (x2 > x1 ? offset : -offset);
        const std::int64_t y = x_major ? y1 + (y2 > y1 ? offset : -offset) : y1 + t;
        // Clipping comes after the position is worked out, so the parts off the screen never shift
        // the visible ones.
        if (x >= 0 && x < pc::SCREEN_WIDTH && y >= 0 && y < pc::SCREEN_HEIGHT) {
            line.insert({static_cast<int>(x), static_cast<int>(y)});
        }
    }
    return line;
}

// Draws on a fresh framebuffer, so every pixel of colour 12 belongs to this line. A set compares
// equal however the pixels were ordered.
pixel_set drawn_line(int x1, int y1, int x2, int y2) {
    pc::framebuffer fb;
    pc::draw_line(fb, x1, y1, x2, y2, 12);
    return pixels_of(fb, 12);
}

struct line_case {
    int x1, y1, x2, y2;
};

TEST(Line, SmallLinesInEveryOctantAreExactlyTheseRows) {
    struct picture_case {
        line_case line;
        const char *expected;
    };
    // Colour 12 shows as C. The line from (0,1) to (4,2) pins down the rounding: at column 2 it is
    // exactly halfway between the rows, and the half goes to row 2, giving two pixels above and
    // three below. The second case is the first one reversed and must give the same picture.
    const picture_case cases[] = {
        {{1, 1, 6, 3},
         "........\n"
         ".CC.....\n"
         "...CC...\n"
         ".....CC.\n"
         "........\n"},
        {{6, 3, 1, 1},
         "........\n"
         ".CC.....\n"
         "...CC...\n"
         ".....CC.\n"
         "........\n"},
        {{1, 3, 6, 1},
         "........\n"
         ".....CC.\n"
         "...CC...\n"
         ".CC.....\n"
         "........\n"},
        {{0, 1, 4, 2},
         "........\n"
         "CC......\n"
         "..CCC...\n"
         "........\n"
         "........\n"},
        {{2, 0, 4, 4},
         "..C.....\n"
         "...C....\n"
         "...C....\n"
         "....C...\n"
         "....C...\n"},
        {{4, 0, 2, 4},
         "....C...\n"
         "...C....\n"
         "...C....\n"
         "..C.....\n"
         "..C.....\n"},
        {{0, 0, 4, 4},
         "C.......\n"
         ".C......\n"
         "..C.....\n"
         "...C....\n"
         "....C...\n"},
        {{3, 2, 3, 2},
         "........\n"
         "........\n"
         "...C....\n"
         "........\n"
         "........\n"},
    };
    for (const auto &c : cases) {
        pc::framebuffer fb;
        pc::draw_line(fb, c.line.x1, c.line.y1, c.line.x2, c.line.y2, 12);
        EXPECT_EQ(picture(fb, 0, 0, 8, 5), c.expected)
            << c.line.x1 << "," << c.line.y1 << " to " << c.line.x2 << "," << c.line.y2;
    }
}

TEST(Line, RandomLinesMatchTheFormulaInBothDirections) {
    std::mt19937 random(7);
    // The ranges reach 100 pixels past each edge, so clipped lines are tried along with complete
    // ones.
    std::uniform_int_distribution<int> column(-100, 739), row(-100, 579);
    for (int i = 0; i < 400; ++i) {
        // Values in braces are evaluated from left to right, so the four random numbers are always
        // drawn in the same order.
        const line_case c{column(random), row(random), column(random), row(random)};
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        pc::framebuffer forward, backward, expected;
        pc::draw_line(forward, c.x1, c.y1, c.x2, c.y2, 12);
        pc::draw_line(backward, c.x2, c.y2, c.x1, c.y1, 12);
        for (const auto &[x, y] : expected_line(c.x1, c.y1, c.x2, c.y2)) {
            expected.row(y)[x] = 12;
        }
        EXPECT_TRUE(forward.pixels == backward.pixels);
        // Comparing whole framebuffers also finds stray pixels in a colour other than 12, which a
        // set of the pixels of colour 12 would miss.
        EXPECT_TRUE(forward.pixels == expected.pixels);
    }
}

TEST(Line, EveryOctantIncludesBothEndsAndStaysEightConnected) {
    const line_case cases[] = {
        {100, 100, 150, 120}, {100, 100, 120, 150}, {100, 100, 80, 150},  {100, 100, 50, 120},
        {100, 100, 50, 80},   {100, 100, 80, 50},   {100, 100, 120, 50},  {100, 100, 150, 80},
        {100, 100, 140, 140}, {100, 100, 60, 140},  {100, 100, 101, 190}, {100, 100, 190, 99},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        const pixel_set line = drawn_line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(line, drawn_line(c.x2, c.y2, c.x1, c.y1));
        EXPECT_TRUE(line.count({c.x1, c.y1}));
        EXPECT_TRUE(line.count({c.x2, c.y2}));
        // Both ends count, hence the 1: from (100,100) to (150,120) there are 50 steps and 51
        // pixels.
        const std::size_t steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1;
        EXPECT_EQ(line.size(), steps);
        for (const auto &[x, y] : line) {
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    neighbours += (dx != 0 || dy != 0) && line.count({x + dx, y + dy});
                }
            }
            const bool end = (x == c.x1 && y == c.y1) || (x == c.x2 && y == c.y2);
            // An end pixel touches one other pixel of the line and an inner one exactly two,
            // diagonals included. A gap leaves too few; a square corner such as (0,0), (1,0),
            // (1,1) gives too many, since its first and last pixels touch as well. The rule needs
            // lines of at least two pixels, as a single point has no neighbour.
            EXPECT_EQ(neighbours, end ? 1 : 2) << x << "," << y;
        }
    }
}

TEST(Line, ClippedLinesKeepTheVisiblePixelsOfTheWholeLine) {
    const line_case cases[] = {
        {0, 0, 0, 479},
        {639, 0, 639, 479},
        {0, 0, 639, 0},
        {0, 479, 639, 479},
        {-30000, 5, 30000, 5},
        {5, -30000, 5, 30000},
        {-30000, -20000, 30000, 20000},
        {30000, -29000, -30000, 29500},
        {-50, 240, 700, 100},
        {320, -40, 300, 520},
        {-10, -10, 5, 5},
        {634, 474, 650, 490},
        {-1, 0, -1, 479},
        {640, 0, 640, 479},
        {0, -1, 639, -1},
        {0, 480, 639, 480},
        {-5000, 400, -1, 479},
        {-2147483647, 0, 2147483647, 479},
        {0, -2147483647, 639, 2147483647},
        {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        const pixel_set line = drawn_line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(line, drawn_line(c.x2, c.y2, c.x1, c.y1));
        // The values are widened before subtracting, because the longest line here spans 2^32 - 1
        // steps, more than an int can hold.
        const std::int64_t length =
            std::max(std::llabs(std::int64_t{c.x2} - c.x1), std::llabs(std::int64_t{c.y2} - c.y1));
        // The formula walks every step, which would take billions of rounds for the longest lines.
        // Those are checked here only against their reverse, while the ones 60000 long still get
        // the full comparison.
        if (length <= 100000) {
            EXPECT_EQ(line, expected_line(c.x1, c.y1, c.x2, c.y2));
        }
    }
}

TEST(Line, LinesAcrossTheWholeIntegerRangeAreExact) {
    pixel_set diagonal;
    // Both axes have the same length, so x equals y all along, and the visible part ends at the
    // bottom row after 480 pixels.
    for (int i = 0; i < pc::SCREEN_HEIGHT; ++i) {
        diagonal.insert({i, i});
    }
    EXPECT_EQ(drawn_line(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647), diagonal);
    // The middle of a long, nearly flat line: the row changes once per 2^32 / 479 columns.
    const pixel_set flat = drawn_line(-2147483647, 0, 2147483647, 479);
    EXPECT_EQ(flat.size(), 640u);
    for (const auto &pixel : flat) {
        EXPECT_EQ(pixel.second, 240) << pixel.first;
    }
}

TEST(Line, EdgeLinesCoverTheWholeEdgeAndNothingElse) {
    struct edge_case {
        line_case line;
        std::size_t pixels;
        int fixed_x, fixed_y; // -1 where that coordinate varies
    };
    const edge_case cases[] = {
        {{0, 0, 0, 479}, 480, 0, -1},    {{639, 479, 639, 0}, 480, 639, -1},
        {{0, 0, 639, 0}, 640, -1, 0},    {{639, 479, 0, 479}, 640, -1, 479},
        {{-900, 0, 900, 0}, 640, -1, 0}, {{639, -900, 639, 900}, 480, 639, -1},
        {{640, 0, 640, 479}, 0, -1, -1}, {{0, 480, 639, 480}, 0, -1, -1},
    };
    for (const auto &c : cases) {
        const pixel_set line = drawn_line(c.line.x1, c.line.y1, c.line.x2, c.line.y2);
        // The set holds distinct pixels, so 480 of them that all have x = 0 must be the whole left
        // edge. For lines outside the screen the count is 0 and the loop below has nothing to
        // check.
        EXPECT_EQ(line.size(), c.pixels) << c.line.x1 << "," << c.line.y1;
        for (const auto &[x, y] : line) {
            EXPECT_TRUE(c.fixed_x < 0 || x == c.fixed_x);
            EXPECT_TRUE(c.fixed_y < 0 || y == c.fixed_y);
        }
    }
}

} // namespace
