// The landing and the hit test: flashes, tones, the crater in the terrain, and
// the one-sided test that blows a launcher away and credits the other.
#include "actors/ball.h"

#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// Landings and hits share this sequence: four falling tones, then a pause after the sound stops,
// 420 of delay in all.
const std::vector<std::string> RUMBLE = {"sound 140", "delay 80", "sound 80", "delay 100",
                                         "sound 70",  "delay 80", "sound 50", "delay 60",
                                         "nosound",   "delay 100"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const std::vector<std::string> &part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The terrain with a guard of untouched entries on each side.
struct guarded_ground {
    // A crater reaches 3 columns either side of the landing, so 8 guard cells are enough to catch
    // one that runs past an end.
    static constexpr int GUARD = 8;
    static constexpr int16 SENTINEL = 7777;
    std::array<int16, FIELD_WIDTH + 2 * GUARD> cells{};
    explicit guarded_ground(int row) {
        cells.fill(SENTINEL);
        for (int x = 0; x < FIELD_WIDTH; ++x) {
            at(x) = static_cast<int16>(row);
        }
    }
    // Points at column 0 inside the larger array. Column -1 is then a guard cell, and a stray
    // write stays within the array where guards_untouched can find it.
    int16 *ground() { return cells.data() + GUARD; }
    int16 &at(int x) { return cells[static_cast<std::size_t>(x + GUARD)]; }
    bool guards_untouched() const {
        for (int i = 0; i < GUARD; ++i) {
            if (cells[static_cast<std::size_t>(i)] != SENTINEL ||
                cells[cells.size() - 1 - static_cast<std::size_t>(i)] != SENTINEL) {
                return false;
            }
        }
        return true;
    }
};

// The ball and its shadow are erased first, then the flash and its brighter core are drawn and
// stay up through the rumble. The core lies wholly inside the 7 by 16 flash, so a single
// sky-coloured ellipse at the end removes both.
TEST(Explode, FlashRumbleCraterInThatOrder) {
    trace_capture capture;
    guarded_ground field(300);
    ball shot(100, 299, 0, 0, DARKGRAY);
    shot.explode(field.ground());
    EXPECT_EQ(capture.lines(),
              joined({{"setcolor 7", "line 95 299 105 299", "line 99 303 100 294", "setcolor 7",
                       "setfillstyle 1 7", "fillellipse 100 299 4 4", "setcolor 10",
                       "setfillstyle 1 10", "fillellipse 100 314 3 1", "setcolor 12",
                       "setfillstyle 1 12", "fillellipse 100 290 7 16", "setcolor 14",
                       "setfillstyle 1 14", "fillellipse 100 295 3 10"},
                      RUMBLE,
                      {"setcolor 7", "setfillstyle 1 7", "fillellipse 100 290 7 16"}}));
}

// A landing adds 32 to its own column and 9, 4 and 1 to the next three on each side; a larger row
// is deeper. Overlaps add up: after landings at 100 and 102, column 100 holds 300 + 32 + 4 = 336
// and column 101 holds 300 + 9 + 9 = 318. Columns outside the terrain are dropped.
TEST(Explode, CraterDepthsInTheTerrain) {
    struct Case {
        const char *what;
        std::vector<int> landings;
        int first;
        std::vector<int> expected; // from column `first` on
    } cases[] = {
        {"one landing", {100}, 96, {300, 301, 304, 309, 332, 309, 304, 301, 300}},
        {"two in the same column", {100, 100}, 96, {300, 302, 308, 318, 364, 318, 308, 302, 300}},
        {"overlapping craters add up",
         {100, 102},
         96,
         {300, 301, 304, 310, 336, 318, 336, 310, 304, 301, 300}},
        {"column 1 loses the columns left of 0", {1}, 0, {309, 332, 309, 304, 301, 300}},
        {"column 2", {2}, 0, {304, 309, 332, 309, 304, 301, 300}},
        {"column 637", {637}, 633, {300, 301, 304, 309, 332, 309, 304}},
        {"column 638 loses the columns right of 639", {638}, 634, {300, 301, 304, 309, 332, 309}},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        guarded_ground field(300);
        for (int x : c.landings) {
            // Each ball starts one row above the surface as the earlier landings left it, so the
            // second one in column 100 starts at row 331.
            ball shot(x, field.at(x) - 1, 0, 0, DARKGRAY);
            shot.explode(field.ground());
        }
        std::vector<int> got;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            got.push_back(field.at(c.first + static_cast<int>(i)));
        }
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_TRUE(field.guards_untouched()) << c.what;
    }
}

// The two stand mirrored, each 18 columns from its edge of the field, with opposite hands.
struct two_launchers {
    launcher left, right;
    two_launchers() {
        left.setparams(BLUE, 1);
        left.putposition(18, 300);
        right.setparams(BROWN, -1);
        right.putposition(621, 300);
    }
};

// The first argument is the target and the second gets the point. A foot at 18, 300 is hit from
// column 8 to 28 and down to row 320, and a ball far above it, at row 100, still counts. The
// extreme cases strain 16-bit differences: -32750 - 18 is -32768, whose magnitude does not fit,
// and -32768 - 300 is below the range.
TEST(DidHit, OneSidedTestAroundTheFoot) {
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {
        {28, 320, true},    {29, 320, false}, {28, 321, false},  {8, 100, true},
        {8, 320, true},     {7, 320, false},  {18, 300, true},   {18, -32768, false},
        {18, 32767, false}, {-4, 300, false}, {643, 300, false}, {-32750, 300, false},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        // A hit makes the credited launcher draw a random taunt, so the draw is fixed beforehand.
        every_draw(0);
        two_launchers players;
        ball shot(0, 0, 0, 0, DARKGRAY);
        shot.xCo = static_cast<int16>(c.x);
        shot.yCo = static_cast<int16>(c.y);
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(shot.didhit(&players.left, &players.right), c.hit ? 1 : 0) << where;
        EXPECT_EQ(players.right.points, c.hit ? 1 : 0) << where;
        EXPECT_EQ(players.left.points, 0) << where;
        EXPECT_EQ(capture.lines().empty(), !c.hit) << where;
    }
}

// The burst has the target's colour, and the winner's arm and taunt come before the rumble, so
// they are on screen while it sounds. Only after a further delay does a sky-coloured ellipse of
// the burst's size, 18 by 40, wipe the launcher away, followed by rising tones.
TEST(DidHit, BurstVictoryTonesAndTheHoleInOrder) {
    trace_capture capture;
    every_draw(9);
    two_launchers players;
    ball shot(0, 0, 0, 0, DARKGRAY);
    shot.xCo = 615;
    shot.yCo = 299;
    // The right launcher is hit; the left one is credited and taunts.
    EXPECT_EQ(shot.didhit(&players.right, &players.left), 1);
    EXPECT_EQ(players.left.points, 1);
    EXPECT_EQ(players.right.points, 0);
    EXPECT_EQ(capture.lines(),
              joined({{"setcolor 6", "setfillstyle 1 6", "fillellipse 621 280 18 40", "setcolor 14",
                       "setfillstyle 1 14", "fillellipse 621 296 4 12", "setcolor 0",
                       "line 25 275 35 253", "line 27 275 37 253", "setfillstyle 1 1",
                       "fillellipse 38 249 8 8", "line 38 249 41 242", "setcolor 1",
                       "line 26 275 36 253", "rand 9", "setcolor 1", "settextstyle 0 0 2",
                       "settextjustify 1 1", "outtextxy 320 240 \"HAPPY NOW? HUH? HAPPY??\""},
                      RUMBLE,
                      {"delay 500", "setcolor 7", "setfillstyle 1 7", "fillellipse 621 280 18 40",
                       "sound 200", "delay 200", "sound 250", "delay 500", "sound 275", "delay 300",
                       "sound 320", "delay 200", "nosound"}}));
}

} // namespace
