// Drawing the field: the order of its calls, the clouds' walks, and the
// picture of sky, surface line and grass.
#include "field/cloud.h"
#include "field/field.h"

#include "platform/framebuffer.h"
#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

using namespace test_support;

namespace {

using profile = std::array<int16, FIELD_WIDTH>;

// There is no range check: the caller must make sure that first + count lies within the lines, as
// the size assertion in the next test does.
std::vector<std::string> slice(const std::vector<std::string> &lines, std::size_t first,
                               std::size_t count) {
    return std::vector<std::string>(lines.begin() + static_cast<long>(first),
                                    lines.begin() + static_cast<long>(first + count));
}

TEST(PutField, CallsInOrderOnAFlatProfile) {
    trace_capture capture;
    // One constant draw gives a level surface, which turns up on row 400 although 250 is passed
    // in, so the expected rows below can be written as plain numbers.
    every_draw(draw_for_step(0));
    profile ground{};
    PutField(ground.data(), 250);
    const std::vector<std::string> lines = capture.lines();

    // The sum is 153 terrain draws, 9 calls for clearing and the frame, 12800 band pixels and 4
    // fill calls, with the clouds after them. It has to be an assertion that stops the test,
    // because the fixed offsets below would otherwise run past the end.
    ASSERT_GT(lines.size(), 153u + 9u + 12800u + 4u);
    EXPECT_EQ(calls_named(slice(lines, 0, 153), "rand").size(), 153u);
    // Two closed frames, grass colour from row 400 down and sky colour from row 399 up, together
    // with the bands along the surface form the borders that the later floodfill calls run up to.
    EXPECT_EQ(slice(lines, 153, 9), (std::vector<std::string>{
                                        "clearviewport",
                                        "setcolor 10",
                                        "line 0 400 0 479",
                                        "line 639 400 639 479",
                                        "line 0 479 639 479",
                                        "setcolor 7",
                                        "line 0 399 0 0",
                                        "line 639 399 639 0",
                                        "line 0 0 639 0",
                                    }));
    // Ten rows of grass under and ten of sky over each surface pixel, grass first.
    const std::vector<std::string> bands = slice(lines, 162, 12800);
    // 640 columns of 20 pixels make 12800 calls, alternating grass and sky within a column. Index
    // 19 is therefore the tenth sky pixel of column 0, on row 400 - 10 = 390, and index 20 opens
    // column 1.
    EXPECT_EQ(slice(bands, 0, 4),
              (std::vector<std::string>{"putpixel 0 401 10", "putpixel 0 399 7",
                                        "putpixel 0 402 10", "putpixel 0 398 7"}));
    EXPECT_EQ(bands[19], "putpixel 0 390 7");
    EXPECT_EQ(bands[20], "putpixel 1 401 10");
    EXPECT_EQ(bands.back(), "putpixel 639 390 7");
    EXPECT_EQ(calls_named(bands, "putpixel").size(), 12800u);
    // Each fill starts inside its own frame and names that frame's colour as the border, so the
    // bands must be complete before this point or the fill would leak across the surface.
    EXPECT_EQ(slice(lines, 162 + 12800, 4),
              (std::vector<std::string>{"setfillstyle 1 10", "floodfill 3 476 10",
                                        "setfillstyle 1 7", "floodfill 3 3 7"}));

    // The clouds: 61 puffs, two draws each, the first puffs on their seeds.
    const std::vector<std::string> clouds = slice(lines, 166 + 12800, lines.size() - 166 - 12800);
    EXPECT_EQ(calls_named(clouds, "rand").size(), 122u);
    const std::vector<std::string> puffs = calls_named(clouds, "fillellipse");
    ASSERT_EQ(puffs.size(), 122u);
    // Even indexes are shadows and the odd ones after them the bodies, one row higher. Index 46
    // comes after 23 puffs and index 76 after 38, where the second and third clouds begin.
    EXPECT_EQ(puffs[0], "fillellipse 180 71 36 24");
    EXPECT_EQ(puffs[1], "fillellipse 180 70 36 24");
    EXPECT_EQ(puffs[46], "fillellipse 500 30 40 27");
    EXPECT_EQ(puffs[47], "fillellipse 500 29 40 27");
    EXPECT_EQ(puffs[76], "fillellipse 20 65 45 30");
    EXPECT_EQ(puffs[77], "fillellipse 20 64 45 30");
    // Left as the last cloud drew: outline and fill white.
    EXPECT_EQ(calls_named(clouds, "setcolor").back(), "setcolor 15");
    EXPECT_EQ(calls_named(clouds, "setfillstyle").back(), "setfillstyle 1 15");
}

TEST(Cloud, PuffsDriftAndRadiiFollowFluffrad) {
    // The expected numbers follow from these rules: a positive size gives (size + 1) / 2 puffs,
    // the radii are fluffrad * 3 / 2 and fluffrad, and a draw moves x by 2 * (draw % fluffrad -
    // fluffrad / 2) and y by half as much. For fluffrad 24, size 5 and draw 23 that is +22 and
    // +11, so the puffs stand at x 100, 122 and 144 and the seed ends at 166, 83. Integer division
    // turns 27 * 3 / 2 into 40.
    struct Case {
        const char *what;
        int fluffrad, size, draw;
        int puffs;
        std::string first_shadow, last_body;
        int endx, endy;
    } cases[] = {
        {"no puffs for size 0", 24, 0, 5, 0, "", "", 100, 50},
        {"no puffs for a negative size", 24, -3, 5, 0, "", "", 100, 50},
        {"size 1 draws one", 24, 1, 0, 1, "fillellipse 100 51 36 24", "fillellipse 100 50 36 24",
         76, 38},
        {"size 2 draws one", 24, 2, 23, 1, "fillellipse 100 51 36 24", "fillellipse 100 50 36 24",
         122, 61},
        {"even fluffrad drifts -24..+22", 24, 5, 23, 3, "fillellipse 100 51 36 24",
         "fillellipse 144 72 36 24", 166, 83},
        {"odd fluffrad drifts evenly", 27, 3, 0, 2, "fillellipse 100 51 40 27",
         "fillellipse 74 37 40 27", 48, 24},
        {"fluffrad 1 keeps still", 1, 3, 7, 2, "fillellipse 100 51 1 1", "fillellipse 100 50 1 1",
         100, 50},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        every_draw(c.draw);
        cloud puff(100, 50, c.fluffrad, c.size);
        puff.draw();
        const std::vector<std::string> lines = capture.lines();
        const std::vector<std::string> ellipses = calls_named(lines, "fillellipse");
        // This must stop the test on a mismatch, since front() and back() below are undefined on
        // an empty list.
        ASSERT_EQ(ellipses.size(), 2u * c.puffs) << c.what;
        EXPECT_EQ(calls_named(lines, "rand").size(), 2u * c.puffs) << c.what;
        if (c.puffs > 0) {
            EXPECT_EQ(ellipses.front(), c.first_shadow) << c.what;
            EXPECT_EQ(ellipses.back(), c.last_body) << c.what;
        }
        // The seed has moved once more after the last puff, so it lies one step beyond the last
        // ellipse, except where the step is zero.
        EXPECT_EQ(puff.seedx, c.endx) << c.what;
        EXPECT_EQ(puff.seedy, c.endy) << c.what;
    }
}

TEST(Cloud, OnePuffIsShadowThenBodyAndTheWalkGoesOnOnASecondDraw) {
    trace_capture capture;
    // Horizontal draw first: 30 % 24 = 6 moves x by 2 * (6 - 12), 13 moves y by 1.
    draws_in_turn({30, 13});
    cloud puff(180, 70, 24, 1);
    puff.draw();
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"setcolor 15", "setfillstyle 1 8",
                                        "fillellipse 180 71 36 24", "setfillstyle 1 15",
                                        "fillellipse 180 70 36 24", "rand 30", "rand 13"}));
    capture.restart();
    puff.draw();
    const std::vector<std::string> again = calls_named(capture.lines(), "fillellipse");
    // The second call starts where the first walk stopped, at x 180 - 12 = 168 and y 70 + 1 = 71,
    // with the shadow again one row lower.
    EXPECT_EQ(again,
              (std::vector<std::string>{"fillellipse 168 72 36 24", "fillellipse 168 71 36 24"}));
    // 168 - 12 and 71 + 1: the second walk was given the same pair of draws as the first.
    EXPECT_EQ(puff.seedx, 156);
    EXPECT_EQ(puff.seedy, 72);
}

// Terrain from a varied generator, clouds held in the top rows (every cloud
// draw 0 walks them up and to the left).
std::vector<int> terrain_then_still_clouds(unsigned seed) {
    // The C++ standard fixes the output of mt19937, so a seed gives the same hills with every
    // library. Using a distribution class instead of the plain remainder would lose that.
    std::mt19937 generator(seed);
    std::vector<int> draws;
    for (int i = 0; i < 153; ++i) {
        draws.push_back(static_cast<int>(generator() % 32768));
    }
    // PutField takes 153 draws for the terrain and then two for each of the 61 puffs, so the zeros
    // land exactly on the clouds.
    draws.resize(153 + 122, 0);
    return draws;
}

TEST(PutField, SkyAboveABlackSurfaceLineAndGrassBelow) {
    struct Case {
        const char *what;
        std::vector<int> draws;
        int Ground;
    } cases[] = {
        {"flat", std::vector<int>(275, draw_for_step(0)), 250},
        {"hilly, seed 1", terrain_then_still_clouds(1), 200},
        {"hilly, seed 2", terrain_then_still_clouds(2), 80},
        {"hilly, seed 3", terrain_then_still_clouds(3), 399},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        draws_in_turn(c.draws);
        profile ground{};
        PutField(ground.data(), c.Ground);
        const pc::framebuffer &screen = pc::screen();
        for (int x = 0; x < FIELD_WIDTH; ++x) {
            const int g = ground[x];
            // The black line covers columns 1 to 638; the outermost columns keep the grass colour
            // of the frame.
            const int surface = (x == 0 || x == 639) ? GRASS : BLACK;
            ASSERT_EQ(screen.at(x, g), surface) << c.what << ", column " << x;
            for (int y = g + 1; y <= BOTTOM; ++y) {
                ASSERT_EQ(screen.at(x, y), GRASS) << c.what << ", " << x << "," << y;
            }
            // Below the clouds, which these draws keep above row 100.
            for (int y = 100; y < g; ++y) {
                ASSERT_EQ(screen.at(x, y), SKY) << c.what << ", " << x << "," << y;
            }
        }
    }
}

TEST(PutField, FlatFieldLineRunsOnRow400FromColumn1To638) {
    trace_capture capture;
    every_draw(draw_for_step(0));
    profile ground{};
    // The Ground value differs from the 250 used above and the rows still come out at 400, so the
    // constant draw, not this argument, settles the level.
    PutField(ground.data(), 123);
    const pc::framebuffer &screen = pc::screen();
    for (int x = 0; x < FIELD_WIDTH; ++x) {
        EXPECT_EQ(ground[x], 400);
        EXPECT_EQ(screen.at(x, 399), SKY) << x;
        EXPECT_EQ(screen.at(x, 400), (x >= 1 && x <= 638) ? BLACK : GRASS) << x;
        EXPECT_EQ(screen.at(x, 401), GRASS) << x;
    }
}

} // namespace
