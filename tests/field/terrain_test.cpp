// The terrain walk: its limits, its exact values for chosen draws, and the
// invariants that hold for any start row and any draws.
#include "field/terrain.h"

#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

using namespace test_support;

namespace {

using profile = std::array<int16, FIELD_WIDTH>;

// The profile before the final shift: column 0 always starts at Ground.
std::vector<int> before_shift(const profile &ground, int Ground) {
    // The walk puts column 0 at Ground, so whatever column 0 shows beyond that is the shift added
    // to the whole row of columns. A walk from 399 whose ground[0] is 394 was shifted by -5, and
    // taking -5 away gives the raw values back.
    const int shift = ground[0] - Ground;
    std::vector<int> out;
    for (int16 value : ground) {
        out.push_back(value - shift);
    }
    return out;
}

// Both ends are included, hence the + 1: 13 to 19 gives seven values.
std::vector<int> columns(const std::vector<int> &values, int first, int last) {
    return std::vector<int>(values.begin() + first, values.begin() + last + 1);
}

// The final shift depends on the whole walk, so the expected columns are compared with it undone.
// Columns 0 to 13 stay flat, and the blocks of four start at column 14. With step +1 the first
// block is 201 to 204, and column 18 then reads 206, not 205.
TEST(SetGround, ChosenDrawsGiveTheseColumnsBeforeTheShift) {
    struct Case {
        const char *what;
        int Ground;
        int step; // every draw gives this step
        int first, last;
        std::vector<int> expected;
    } cases[] = {
        {"fourth advance carries into the next block",
         200,
         +1,
         13,
         19,
         {200, 201, 202, 203, 204, 206, 207}},
        {"bottom limit takes the step back",
         399,
         +2,
         14,
         25,
         {399, 397, 395, 393, 393, 395, 397, 399, 401, 399, 397, 395}},
        {"top limit applies the step twice",
         80,
         -2,
         14,
         25,
         {76, 78, 80, 82, 82, 80, 78, 76, 70, 72, 74, 76}},
        {"no step leaves it flat", 250, 0, 0, 639, std::vector<int>(640, 250)},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        every_draw(draw_for_step(c.step));
        profile ground{};
        SetGround(ground.data(), c.Ground);
        EXPECT_EQ(columns(before_shift(ground, c.Ground), c.first, c.last), c.expected) << c.what;
        // Columns 14 to 625 are 612 columns in blocks of four, which makes 153 draws, one for each
        // block.
        EXPECT_EQ(calls_named(capture.lines(), "rand").size(), 153u) << c.what;
        EXPECT_EQ(capture.lines().size(), 153u) << c.what << ": SetGround draws nothing";
    }
}

// Rows grow downwards, so the lowest point is the largest value. The first walk peaks at 405 and
// must be moved by -5; the second peaks at its start row, 200, and moves by +200.
TEST(SetGround, ShiftPutsTheRightmostLowestPointOnRow400) {
    trace_capture capture;

    every_draw(draw_for_step(+2));
    profile ground{};
    SetGround(ground.data(), 399);
    const std::vector<int> raw = before_shift(ground, 399);
    EXPECT_EQ(*std::max_element(raw.begin(), raw.end()), 405);
    EXPECT_EQ(*std::max_element(ground.begin(), ground.end()), 400);

    // The left stretch is searched like every other column.
    every_draw(draw_for_step(-1));
    SetGround(ground.data(), 200);
    for (int i = 0; i <= 13; ++i) {
        EXPECT_EQ(ground[i], 400) << "column " << i;
    }
    for (int i = 14; i < FIELD_WIDTH; ++i) {
        EXPECT_LT(ground[i], 400) << "column " << i;
    }
}

// Checks everything that holds whatever the start row and the draws.
void expect_invariants(const profile &ground, int Ground) {
    SCOPED_TRACE(Ground);
    EXPECT_EQ(*std::max_element(ground.begin(), ground.end()), 400);
    // The raw values lie in 69 to 406, so the shift to 400 is -6 at the least, and 69 - 6 gives
    // 63.
    EXPECT_GE(*std::min_element(ground.begin(), ground.end()), 63);
    for (int i = 1; i <= 13; ++i) {
        ASSERT_EQ(ground[i], ground[0]);
    }
    for (int i = 626; i < FIELD_WIDTH; ++i) {
        ASSERT_EQ(ground[i], ground[625]);
    }
    const std::vector<int> raw = before_shift(ground, Ground);
    for (int i = 0; i + 1 < FIELD_WIDTH; ++i) {
        const int difference = std::abs(ground[i + 1] - ground[i]);
        ASSERT_LE(difference, 6) << "columns " << i << ", " << i + 1;
        // A pair such as 17 and 18 crosses from one block to the next and may differ by up to 6;
        // 14 and 15 share a block and may differ by 2.
        const bool inside_block = i >= 14 && i + 1 <= 625 && (i + 1 - 14) % 4 != 0;
        if (inside_block) {
            ASSERT_LE(difference, 2) << "columns " << i << ", " << i + 1;
        }
        ASSERT_GE(raw[i], 69);
        ASSERT_LE(raw[i], 406);
    }
}

TEST(SetGround, InvariantsHoldForEveryStartRowAndManyDraws) {
    profile ground{};
    // Every start row with the generator's own draws.
    for (int Ground = 80; Ground <= 399; ++Ground) {
        // Seeding with the start row makes each walk repeatable.
        pc::srand(static_cast<unsigned>(Ground));
        SetGround(ground.data(), Ground);
        expect_invariants(ground, Ground);
    }
    // The limits, hammered by constant and alternating steps.
    const std::vector<std::vector<int>> scripts = {
        {4}, {0}, {3}, {1}, {4, 0}, {0, 4}, {4, 4, 0}, {0, 0, 4}, {4, 3, 2, 1, 0}};
    for (const std::vector<int> &script : scripts) {
        for (int Ground : {80, 81, 82, 200, 397, 398, 399}) {
            draws_in_turn(script);
            SetGround(ground.data(), Ground);
            expect_invariants(ground, Ground);
        }
    }
    // A failed ASSERT in expect_invariants leaves just that helper, so this line is still reached.
    pc::restore_rand();
}

} // namespace
