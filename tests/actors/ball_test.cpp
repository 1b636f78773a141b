// The ball: construction from speed and angle, the motion step with its exact
// precisions and bounds, and drawing and erasing the cross, body and shadow.
#include "actors/ball.h"

#include "platform/framebuffer.h"
#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace test_support;

namespace {

using profile = std::array<int16, FIELD_WIDTH>;

profile flat(int row) {
    profile ground{};
    ground.fill(static_cast<int16>(row));
    return ground;
}

// The expected speeds follow the constructor's conversion to radians, which falls slightly short
// of the exact angle: 90 degrees still leaves a sideways speed of 0.0296, and at 45 degrees the
// two parts differ in the second decimal. A negative speed reverses the sideways part and the spin
// but not the climb.
TEST(Ball, ConstructorTurnsSpeedAndAngleIntoVelocityAndSpin) {
    struct Case {
        const char *what;
        double speed, angle;
        double hspeed, vspeed;
        float rspeed;
    } cases[] = {
        {"left launcher, 45 degrees", 100, 45, 70.72115, 70.70020, 5.0f},
        {"right launcher, 45 degrees", -100, 45, -70.72115, 70.70020, -5.0f},
        {"no speed drops straight down", 0, 45, 0.0, 0.0, 0.0f},
        {"90 degrees drifts slowly toward the opponent", 100, 90, 0.0296327, 99.999996, 5.0f},
        {"past 90 degrees goes backward", 50, 135, -35.33962, 35.37105, 2.5f},
    };
    for (const Case &c : cases) {
        ball shot(18, 284, c.speed, c.angle, DARKGRAY);
        EXPECT_EQ(shot.xCo, 18) << c.what;
        EXPECT_EQ(shot.yCo, 284) << c.what;
        EXPECT_EQ(shot.xval, 18.0) << c.what;
        EXPECT_EQ(shot.yval, 284.0) << c.what;
        EXPECT_NEAR(shot.hspeed, c.hspeed, 1e-4) << c.what;
        EXPECT_NEAR(shot.vspeed, c.vspeed, 1e-4) << c.what;
        // The spin is a twentieth of the speed, 50 giving 2.5, and must match exactly; the
        // velocity comes from trigonometry and gets a tolerance.
        EXPECT_EQ(shot.rspeed, c.rspeed) << c.what;
        EXPECT_EQ(shot.phase, 0.0f) << c.what;
        EXPECT_EQ(shot.colour, DARKGRAY) << c.what;
        EXPECT_EQ(shot.dead, 0) << c.what;
    }
}

// The first step moves about 7.07 both ways: column 18 becomes 25.07 and row 284 becomes 276.93,
// and the integer coordinates drop the fraction. Drag then takes 1 percent of each speed and
// gravity 1 more from the climb, so the second step rises only 6.90 rows, to 270.03. The spin of 5
// is not slowed and adds 0.5 to the phase each time.
TEST(Ball, ThreeStepsOfTheFortyFiveDegreeShot) {
    ball shot(18, 284, 100, 45, DARKGRAY);
    const int columns[] = {25, 32, 39};
    const int rows[] = {276, 270, 263};
    const float phases[] = {0.5f, 1.0f, 1.5f};
    for (int step = 0; step < 3; ++step) {
        shot.calculate(10, 0.01f, 0);
        EXPECT_EQ(shot.xCo, columns[step]) << "step " << step + 1;
        EXPECT_EQ(shot.yCo, rows[step]) << "step " << step + 1;
        EXPECT_FLOAT_EQ(shot.phase, phases[step]) << "step " << step + 1;
        EXPECT_EQ(shot.dead, 0);
    }
}

// Products of a single-precision input with TIMESTEP are formed in double.
TEST(Ball, StepWidensSinglePrecisionInputsBeforeMultiplying) {
    // A ball at rest shows the products alone. Widened to double, 0.1f is slightly over 0.1, so 10
    // times it gives 1.0000000149; a single-precision product would round to exactly 1 and fail
    // here. The row stays at 100 because the new speed first counts in the next step.
    ball shot(100, 100, 0, 0, DARKGRAY);
    shot.calculate(10, 0, 3);
    EXPECT_EQ(shot.vspeed, -1.0000000149011612);
    EXPECT_EQ(shot.xval, 100.30000000447034836);
    EXPECT_EQ(shot.yval, 100.0);

    // Position moves with the old speeds, then drag, then gravity.
    ball moving(100, 100, 0, 0, DARKGRAY);
    moving.hspeed = 20;
    moving.vspeed = 10;
    // Drag 0.5 halves both speeds, then gravity takes 5 * 0.1f from the climb, leaving about 4.5.
    // With gravity before drag it would be 4.75.
    moving.calculate(5, 0.5f, 0);
    EXPECT_EQ(moving.xval, 100 + 20 * static_cast<double>(0.1f));
    EXPECT_EQ(moving.yval, 100 - 10 * static_cast<double>(0.1f));
    EXPECT_EQ(moving.hspeed, 10.0);
    EXPECT_EQ(moving.vspeed, 5.0 - 5 * static_cast<double>(0.1f));
}

// Columns -3 to 642 are still in flight, -4 and 643 end it, and fractions are cut toward zero, so
// -3.9 counts as -3. In column 0 or 639 and outside them a ball also dies from row 484 down, since
// draw does not land it there. Columns 1 and 638 stay alive below that row, for draw to land.
TEST(Ball, ColumnAndRowBoundsEndTheFlight) {
    struct Case {
        const char *what;
        double xval, yval;
        int xCo, yCo, dead;
    } cases[] = {
        {"one column inside the left bound", -3.9, 100, -3, 100, 0},
        {"on the left bound", -4.0, 100, -4, 100, 1},
        {"one column inside the right bound", 642.9, 100, 642, 100, 0},
        {"on the right bound", 643.0, 100, 643, 100, 1},
        {"above the screen stays in flight", 300, -5000.5, 300, -5000, 0},
        {"far above is held at the 16-bit limit", 300, -1e12, 300, -32768, 0},
        {"far below is held at the 16-bit limit", 300, 1e12, 300, 32767, 0},
        {"wild column is held and dead", 1e12, 100, 32767, 100, 1},
        {"edge column 0 sinking below the screen", 0.5, 484.2, 0, 484, 1},
        {"edge column 0 just above that", 0.5, 483.9, 0, 483, 0},
        {"edge column 639 sinking below the screen", 639.5, 484, 639, 484, 1},
        {"outside column -3 sinking", -3.5, 500, -3, 500, 1},
        {"column 1 is left to the landing test", 1.5, 600, 1, 600, 0},
        {"column 638 is left to the landing test", 638.5, 600, 638, 600, 0},
    };
    for (const Case &c : cases) {
        ball shot(0, 0, 0, 0, DARKGRAY);
        // Converting a double that is out of range for the integer type is undefined, so the step
        // has to clamp first: 1e12 ends at 32767.
        shot.xval = c.xval;
        shot.yval = c.yval;
        shot.calculate(0, 0, 0);
        EXPECT_EQ(shot.xCo, c.xCo) << c.what;
        EXPECT_EQ(shot.yCo, c.yCo) << c.what;
        EXPECT_EQ(shot.dead, c.dead) << c.what;
    }
}

ball placed_ball(int x, int y, float phase) {
    ball shot(x, y, 0, 0, DARKGRAY);
    shot.phase = phase;
    return shot;
}

// Each bar reaches 5 pixels either side of the centre, cut to whole pixels: at phase 0.5 the first
// spans 4.39 columns and 2.40 rows each way, from 13 281 to 22 286. The second stands at a right
// angle to it. The shadow lies 14 rows below the surface, at 400 + 14.
TEST(Ball, CrossBarsAtPhaseZeroAndHalf) {
    struct Case {
        float phase;
        std::string bar_a, bar_b;
    } cases[] = {
        {0.0f, "line 13 284 23 284", "line 17 288 18 279"},
        {0.5f, "line 13 281 22 286", "line 15 288 20 279"},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        profile ground = flat(400);
        ball shot = placed_ball(18, 284, c.phase);
        shot.draw(ground.data());
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                       "setcolor 12", c.bar_a, c.bar_b, "setcolor 8",
                                       "setfillstyle 1 8", "fillellipse 18 284 4 4", "setcolor 8",
                                       "setfillstyle 1 8", "fillellipse 18 414 3 1"}))
            << "phase " << c.phase;

        capture.restart();
        // erase has to repeat draw's geometry exactly or pixels would stay behind. Only the
        // colours differ: 7 for the sky, 10 for the grass under the shadow.
        shot.erase(ground.data());
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                       "setcolor 7", c.bar_a, c.bar_b, "setcolor 7",
                                       "setfillstyle 1 7", "fillellipse 18 284 4 4", "setcolor 10",
                                       "setfillstyle 1 10", "fillellipse 18 414 3 1"}))
            << "phase " << c.phase;
    }
}

// With the surface at row 300 the ball shows down to row 296, where its radius of 4 just reaches
// the ground, is hidden at 297 and 298, and lands from 299 on. Above row 0 only the shadow marks
// its column. Columns 0 and 639 draw nothing and do not land.
TEST(Ball, DrawAroundTheSurfaceRow) {
    enum class seen { whole_ball, shadow_only, nothing, landed };
    struct Case {
        int x, y;
        seen result;
    } cases[] = {
        {100, 296, seen::whole_ball},     {100, 297, seen::nothing},  {100, 298, seen::nothing},
        {100, 299, seen::landed},         {100, 450, seen::landed},   {100, -1, seen::shadow_only},
        {100, -32768, seen::shadow_only}, {100, 0, seen::whole_ball}, {1, 299, seen::landed},
        {638, 296, seen::whole_ball},     {0, 299, seen::nothing},    {639, 299, seen::nothing},
        {0, 100, seen::nothing},          {639, -1, seen::nothing},   {-3, 100, seen::nothing},
        {642, 100, seen::nothing},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        profile ground = flat(300);
        ball shot = placed_ball(c.x, c.y, 0.0f);
        shot.draw(ground.data());
        const std::vector<std::string> lines = capture.lines();
        const std::vector<std::string> ellipses = calls_named(lines, "fillellipse");
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
        const std::string shadow = "fillellipse " + std::to_string(c.x) + " 314 3 1";
        switch (c.result) {
        case seen::whole_ball:
            EXPECT_EQ(ellipses, (std::vector<std::string>{"fillellipse " + std::to_string(c.x) +
                                                              " " + std::to_string(c.y) + " 4 4",
                                                          shadow}))
                << where;
            EXPECT_EQ(calls_named(lines, "line").size(), 2u) << where;
            EXPECT_EQ(shot.dead, 0) << where;
            break;
        case seen::shadow_only:
            EXPECT_EQ(lines, (std::vector<std::string>{"setcolor 8", "setfillstyle 1 8", shadow}))
                << where;
            EXPECT_EQ(shot.dead, 0) << where;
            break;
        case seen::nothing:
            EXPECT_TRUE(lines.empty()) << where;
            EXPECT_EQ(shot.dead, 0) << where;
            break;
        case seen::landed:
            // back() on an empty vector is undefined, so a missing drawing has to stop the test
            // here.
            ASSERT_FALSE(ellipses.empty()) << where;
            // The last ellipse is explode painting out its flash. It is placed from the terrain,
            // 10 rows above the surface, even for a ball that arrived at row 450.
            EXPECT_EQ(ellipses.back(), "fillellipse " + std::to_string(c.x) + " 290 7 16") << where;
            EXPECT_EQ(ground[c.x], 332) << where;
            EXPECT_EQ(shot.dead, 1) << where;
            break;
        }
    }
}

// The body is erased beyond the terrain too, but the shadow's row comes from the terrain, which
// has no entry below column 0 or above 639. Unlike draw, erase does handle the shadow in columns 0
// and 639.
TEST(Ball, EraseSkipsTheShadowOnlyOutsideTheTerrain) {
    struct Case {
        int x;
        bool shadow;
    } cases[] = {{-3, false}, {-1, false}, {0, true}, {639, true}, {640, false}, {642, false}};
    for (const Case &c : cases) {
        trace_capture capture;
        profile ground = flat(300);
        ball shot = placed_ball(c.x, 100, 0.0f);
        shot.erase(ground.data());
        const std::vector<std::string> ellipses = calls_named(capture.lines(), "fillellipse");
        std::vector<std::string> expected = {"fillellipse " + std::to_string(c.x) + " 100 4 4"};
        if (c.shadow) {
            expected.push_back("fillellipse " + std::to_string(c.x) + " 314 3 1");
        }
        EXPECT_EQ(ellipses, expected) << "column " << c.x;
        EXPECT_EQ(calls_named(capture.lines(), "line").size(), 2u) << "column " << c.x;
    }
}

// Sky down to row 299, grass from the surface row 300 on.
void paint_sky_over_grass() {
    for (int y = 0; y <= BOTTOM; ++y) {
        for (int x = 0; x < 640; ++x) {
            pc::putpixel(x, y, y < 300 ? SKY : GRASS);
        }
    }
}

// erase paints plain sky and grass and does not bring back what was there, so the cases keep the
// ball above row 300 and its shadow, at row 314, on the grass. At row 0 the ball is cut by the top
// edge.
TEST(Ball, DrawThenEraseLeavesPlainSkyAsItWas) {
    struct Case {
        int x, y;
        float phase;
    } cases[] = {{100, 200, 0.0f}, {320, 50, 0.5f}, {5, 250, 2.3f}, {630, 0, -1.1f}};
    for (const Case &c : cases) {
        pc::reset_machine();
        paint_sky_over_grass();
        const auto before = pc::screen().pixels;
        profile ground = flat(300);
        ball shot = placed_ball(c.x, c.y, c.phase);
        shot.draw(ground.data());
        // Without this check, a draw and an erase that both did nothing would pass the comparison
        // below.
        EXPECT_FALSE(pc::screen().pixels == before) << "the ball shows at " << c.x;
        shot.erase(ground.data());
        EXPECT_TRUE(pc::screen().pixels == before) << "column " << c.x << ", row " << c.y;
    }
}

} // namespace
