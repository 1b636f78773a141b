// Flood fill: the 4-connected region of non-border pixels around the seed,
// compared with a plain breadth-first fill on shapes the game draws and on noise.
#include "platform/raster.h"
#include "support/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using graphics_test::count_of;
using graphics_test::picture;

// The fill as a definition: every pixel reachable from the seed through
// side-by-side neighbours that are not of the border colour.
pc::framebuffer reference_fill(pc::framebuffer fb, int x, int y, std::uint8_t border,
                               std::uint8_t fill) {
    // The range tests come before fb.at, so a seed off the screen is never used as an index. A
    // seed on the border colour also leaves the picture as it was.
    if (x < 0 || x >= pc::SCREEN_WIDTH || y < 0 || y >= pc::SCREEN_HEIGHT ||
        fb.at(x, y) == border) {
        return fb;
    }
    // The marks are kept apart from the pixels because colours cannot tell what has been visited:
    // the fill colour may already occur inside the region, or may equal the border colour.
    std::vector<std::uint8_t> reached(fb.pixels.size(), 0);
    std::vector<std::pair<int, int>> next{{x, y}};
    // A pixel is marked when it is queued, not when it is taken out, so it enters the list at most
    // once and the loop must end.
    reached[y * pc::SCREEN_WIDTH + x] = 1;
    while (!next.empty()) {
        // The pair is copied before pop_back removes the element. The newest entry is taken first,
        // but the set of pixels reached does not depend on the visiting order.
        const auto [px, py] = next.back();
        next.pop_back();
        const std::pair<int, int> sides[] = {
            {px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto &[nx, ny] : sides) {
            // The column test matters even though the index might stay inside the array: column -1
            // of row 5 would land on column 639 of row 4, and the fill would wrap round the screen
            // edge. The range tests must also come first to protect both lookups that follow.
            if (nx >= 0 && nx < pc::SCREEN_WIDTH && ny >= 0 && ny < pc::SCREEN_HEIGHT &&
                !reached[ny * pc::SCREEN_WIDTH + nx] && fb.at(nx, ny) != border) {
                reached[ny * pc::SCREEN_WIDTH + nx] = 1;
                next.push_back({nx, ny});
            }
        }
    }
    // Painting waits until the search is over, so the border test above sees only the original
    // colours. With fill equal to border, painting on the way would put up new walls.
    for (std::size_t i = 0; i < fb.pixels.size(); ++i) {
        if (reached[i]) {
            fb.pixels[i] = fill;
        }
    }
    return fb;
}

// Runs the reference and pc::flood_fill on separate copies of the same picture and compares every
// pixel, so a pixel painted outside the region counts as much as one missed inside it. The
// caller's picture stays unchanged and can be used for the next seed.
void expect_fill_as_defined(const pc::framebuffer &before, int x, int y, std::uint8_t border,
                            std::uint8_t fill) {
    const pc::framebuffer expected = reference_fill(before, x, y, border, fill);
    pc::framebuffer filled = before;
    pc::flood_fill(filled, x, y, border, fill);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < filled.pixels.size(); ++i) {
        // Each mismatch adds 1, so a failure reports one number instead of printing two whole
        // screens.
        wrong += filled.pixels[i] != expected.pixels[i];
    }
    // The braces turn the colours into int, as a std::uint8_t would be printed as a character.
    EXPECT_EQ(wrong, 0u) << "seed " << x << "," << y << " border " << int{border} << " fill "
                         << int{fill};
}

// A small picture drawn at the top left corner: '.' colour 0, hex digits their colour.
pc::framebuffer from_picture(const std::vector<const char *> &rows) {
    pc::framebuffer fb;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        // Each row ends at its own terminating zero, so rows may differ in length. Pixels outside
        // the picture keep the colour of a fresh framebuffer.
        for (int x = 0; rows[y][x] != '\0'; ++x) {
            const char c = rows[y][x];
            // The dot has to be tested first: its character code lies below '9', so the digit
            // branch would turn it into '.' - '0' = -2, stored as 254. Letters must be capitals:
            // 'A' gives 10 and 'E' gives 14.
            fb.row(y)[x] = static_cast<std::uint8_t>(c == '.'   ? 0
                                                     : c <= '9' ? c - '0'
                                                                : c - 'A' + 10);
        }
    }
    return fb;
}

TEST(FloodFill, SmallRegionsFillExactlyAsPictured) {
    struct picture_case {
        std::vector<const char *> before;
        int x, y;
        std::uint8_t border, fill;
        const char *after;
    };
    // In the first picture the two E pixels, at (4,1) and (3,2), touch only at a corner and cut
    // the inside in two. A fill that stopped at its own colour 14 would leave (5,1), (4,2) and
    // (5,2) unpainted. In the fourth picture the region is open below and runs over the whole
    // screen, of which only the top left 8 by 5 pixels are compared.
    const picture_case cases[] = {
        // Inside a rectangle, over pixels of other colours and of the fill colour.
        {{"AAAAAAA.", "A.3.E.A.", "A..E..A.", "AAAAAAA.", "........"},
         2,
         1,
         10,
         14,
         "AAAAAAA.\nAEEEEEA.\nAEEEEEA.\nAAAAAAA.\n........\n"},
        // The same, filled in the border colour.
        {{"AAAAAAA.", "A.3.E.A.", "A..E..A.", "AAAAAAA.", "........"},
         2,
         1,
         10,
         10,
         "AAAAAAA.\nAAAAAAA.\nAAAAAAA.\nAAAAAAA.\n........\n"},
        // A diagonal gap does not let the fill through; a side gap does.
        {{"..A.....", ".A.A....", "..A.....", "........", "........"},
         2,
         1,
         10,
         7,
         "..A.....\n.A7A....\n..A.....\n........\n........\n"},
        {{"..A.....", ".A.A....", "........", "........", "........"},
         2,
         1,
         10,
         7,
         "77A77777\n7A7A7777\n77777777\n77777777\n77777777\n"},
        // Bounded by the screen edge at the top left corner.
        {{"...A....", "...A....", "AAAA....", "........", "........"},
         0,
         0,
         10,
         9,
         "999A....\n999A....\nAAAA....\n........\n........\n"},
        // A seed on a border pixel does nothing.
        {{"AAAAAAA.", "A.....A.", "AAAAAAA.", "........", "........"},
         0,
         0,
         10,
         14,
         "AAAAAAA.\nA.....A.\nAAAAAAA.\n........\n........\n"},
    };
    for (const auto &c : cases) {
        pc::framebuffer fb = from_picture(c.before);
        pc::flood_fill(fb, c.x, c.y, c.border, c.fill);
        EXPECT_EQ(picture(fb, 0, 0, 8, 5), c.after) << c.before[0] << " seed " << c.x << "," << c.y;
    }
}

TEST(FloodFill, SeedsOnABorderOrOffTheScreenChangeNothing) {
    pc::framebuffer fb;
    // Row 100 is drawn in the border colour 10 for the last seed, (320, 100), which is on the
    // screen but on the border.
    pc::draw_line(fb, 0, 100, 639, 100, 10);
    const pc::framebuffer before = fb;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int. The
    // extreme seeds would overflow an index such as y * 640 + x if it were worked out before the
    // range check.
    const std::pair<int, int> seeds[] = {
        {-1, 50},        {640, 50}, {50, -1}, {50, 480}, {-2147483647 - 1, 0},
        {0, 2147483647}, {320, 100}};
    for (const auto &[x, y] : seeds) {
        pc::flood_fill(fb, x, y, 10, 14);
        // Comparing inside EXPECT_TRUE keeps a failure from printing every pixel. The same fb
        // serves all seeds, so a change made by one seed also shows up in the checks after it.
        EXPECT_TRUE(fb.pixels == before.pixels) << x << "," << y;
    }
}

TEST(FloodFill, WholeScreenFillsInBothColourCases) {
    struct whole_case {
        std::uint8_t background, border, fill;
        int x, y;
    };
    // The cases pair the colours in the ways that could confuse a fill: border equal to fill,
    // background equal to border, where nothing may change, and fill equal to background, where
    // painting leaves no visible trace of what has been visited.
    const whole_case cases[] = {{0, 10, 7, 0, 0},
                                {0, 7, 7, 639, 479},
                                {7, 10, 7, 320, 240},
                                {3, 3, 5, 0, 0},
                                {0, 9, 0, 100, 479}};
    for (const auto &c : cases) {
        pc::framebuffer fb;
        fb.pixels.fill(c.background);
        pc::flood_fill(fb, c.x, c.y, c.border, c.fill);
        // With 3, 3, 5 the seed lies on the border colour, so the whole screen must stay 3;
        // otherwise it must all become the fill colour.
        const std::uint8_t expected = c.background == c.border ? c.background : c.fill;
        EXPECT_EQ(count_of(fb, expected), fb.pixels.size())
            << int{c.background} << " " << int{c.border} << " " << int{c.fill};
    }
}

// Walls with one gap each, alternately at either end: the fill must wind
// through every corridor, each run found from the one before.
pc::framebuffer comb(bool vertical) {
    pc::framebuffer fb;
    // Walls stand on the odd rows or columns, which leaves corridors one pixel wide on the even
    // ones.
    for (int wall = 1; wall < (vertical ? pc::SCREEN_WIDTH : pc::SCREEN_HEIGHT); wall += 2) {
        const int length = vertical ? pc::SCREEN_HEIGHT : pc::SCREEN_WIDTH;
        // Wall 1 has its gap at the far end, wall 3 at 0, wall 5 at the far end again, so each
        // corridor has to be crossed in full to get to the next.
        const int gap = (wall / 2) % 2 == 0 ? length - 1 : 0;
        for (int i = 0; i < length; ++i) {
            if (i != gap) {
                (vertical ? fb.row(i)[wall] : fb.row(wall)[i]) = 10;
            }
        }
    }
    return fb;
}

// A square spiral wall drawn inward from the top left corner: its corridor,
// one pixel wide, winds from (1, 1) to the middle of the screen.
pc::framebuffer spiral() {
    pc::framebuffer fb;
    // The directions in turn are right, down, left and up, with y growing downwards.
    const int step_x[] = {1, 0, -1, 0}, step_y[] = {0, 1, 0, -1};
    int x = 0, y = 0;
    // These are steps, not pixels: 639 steps from column 0 reach column 639. Index 0 serves the
    // horizontal sides and index 1 the vertical ones.
    int lengths[] = {pc::SCREEN_WIDTH - 1, pc::SCREEN_HEIGHT - 1};
    for (int turn = 0;; ++turn) {
        const int direction = turn % 4;
        int &length = lengths[direction % 2];
        // The first three sides follow the screen edge at full length. The fourth goes up 479 - 2
        // = 477 steps from (0, 479) and stops at (0, 2), which leaves row 1 open as the corridor.
        // The fifth then runs 637 steps to (637, 2). As length is a reference, each cut lasts
        // until the same axis comes up again.
        if (turn >= 3) {
            length -= 2;
        }
        // This is the only way out of the loop. The vertical length goes 479, 477 and so on down
        // to 1 and then -1, where the spiral is complete.
        if (length <= 0) {
            return fb;
        }
        const int end_x = x + step_x[direction] * length, end_y = y + step_y[direction] * length;
        pc::draw_line(fb, x, y, end_x, end_y, 10);
        x = end_x;
        y = end_y;
    }
}

TEST(FloodFill, CombsSpiralsAndNoiseFillAsDefined) {
    std::vector<pc::framebuffer> shapes = {comb(false), comb(true), spiral()};
    // A fixed seed gives the same noise on each run with the same standard library, so a failing
    // shape can be produced again.
    std::mt19937 random(11);
    for (const int percent : {5, 30, 45, 60}) {
        pc::framebuffer noise;
        std::uniform_int_distribution<int> hundred(0, 99), colour(0, 15);
        for (auto &pixel : noise.pixels) {
            // The other colours are taken modulo 10 and so lie in 0 to 9. The border colour 10
            // appears only through the percentage, which keeps the wall density as asked.
            pixel = static_cast<std::uint8_t>(hundred(random) < percent ? 10 : colour(random) % 10);
        }
        shapes.push_back(noise);
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "shape " << i);
        // The first two seeds complement each other: (0, 0) is open in both combs but wall in the
        // spiral, while (1, 1) is wall in both combs and starts the spiral's corridor.
        expect_fill_as_defined(shapes[i], 0, 0, 10, 14);
        expect_fill_as_defined(shapes[i], 1, 1, 10, 14);
        expect_fill_as_defined(shapes[i], 320, 240, 10, 10);
        expect_fill_as_defined(shapes[i], 639, 479, 10, 0);
    }
}

TEST(FloodFill, TheFieldsBandsKeepSkyAndGrassApart) {
    constexpr std::uint8_t SKY = 7, GRASS = 10;
    std::mt19937 random(3);
    for (const int steepest : {0, 3, 6, 10}) {
        SCOPED_TRACE(testing::Message() << "steps up to " << steepest);
        // Ten is the largest step that the bands below can seal. From row g + 11, just under one
        // column's grass band, a neighbour whose ground is at g + 10 still shows grass; with a
        // step of 11 that row would be its ground pixel and the fill would leak upwards.
        std::uniform_int_distribution<int> step(-steepest, steepest);
        std::vector<int> ground(pc::SCREEN_WIDTH);
        int surface = 300;
        for (int &row : ground) {
            // The limits 40 and 440 keep the bands, ten rows either way, within rows 30 to 450.
            // The seeds at rows 3 and 476 therefore always lie outside the bands.
            surface = std::min(std::max(surface + step(random), 40), 440);
            row = surface;
        }
        pc::framebuffer fb;
        pc::draw_line(fb, 0, ground[0], 0, 479, GRASS);
        pc::draw_line(fb, 639, ground[639], 639, 479, GRASS);
        pc::draw_line(fb, 0, 479, 639, 479, GRASS);
        pc::draw_line(fb, 0, ground[0] - 1, 0, 0, SKY);
        pc::draw_line(fb, 639, ground[639] - 1, 639, 0, SKY);
        pc::draw_line(fb, 0, 0, 639, 0, SKY);
        // The bands leave the ground row itself unpainted, as j starts at 1. It stays colour 0
        // except in columns 0 and 639, where the side lines have already drawn grass on it.
        for (int i = 0; i < pc::SCREEN_WIDTH; ++i) {
            for (int j = 1; j <= 10; ++j) {
                pc::draw_pixel(fb, i, ground[i] + j, GRASS);
                pc::draw_pixel(fb, i, ground[i] - j, SKY);
            }
        }
        expect_fill_as_defined(fb, 3, 476, GRASS, GRASS);
        // The check above works on copies, so the fill is repeated on fb itself before the sky is
        // filled. Each fill uses its border's own colour and merges with it.
        pc::flood_fill(fb, 3, 476, GRASS, GRASS);
        expect_fill_as_defined(fb, 3, 3, SKY, SKY);
        pc::flood_fill(fb, 3, 3, SKY, SKY);
        std::size_t wrong = 0;
        for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
            for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
                const bool edge = x == 0 || x == pc::SCREEN_WIDTH - 1;
                const std::uint8_t expected = y < ground[x]           ? SKY
                                              : y > ground[x] || edge ? GRASS
                                                                      : std::uint8_t{0};
                wrong += fb.at(x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(FloodFill, RepeatedFillsStayCorrect) {
    // The storage kept between fills must not carry one fill's marks into the next.
    pc::framebuffer fb;
    // The line splits the screen into 240 rows above, 0 to 239, and 239 rows below, 241 to 479.
    pc::draw_line(fb, 0, 240, 639, 240, 10);
    // Even rounds fill the upper part with 3 and odd rounds the lower part with 5, and the seed
    // moves one column each time.
    for (int i = 0; i < 600; ++i) {
        const std::uint8_t fill = static_cast<std::uint8_t>(i % 2 == 0 ? 3 : 5);
        pc::flood_fill(fb, i % 640, i % 2 == 0 ? 10 : 470, 10, fill);
        ASSERT_EQ(fb.at(639, i % 2 == 0 ? 0 : 479), fill) << i;
    }
    // The two areas hold 153600 and 152960 pixels; with the 640 of the line they make up the whole
    // screen of 307200.
    EXPECT_EQ(count_of(fb, 3), 640u * 240);
    EXPECT_EQ(count_of(fb, 5), 640u * 239);
}

} // namespace
