// The flight loop: frames until the ball is dead, the firing launcher mended
// after the odd frames below its radius, and the cap on endless flights.
#include "game/flight.h"

#include "platform/framebuffer.h"
#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A flat field on row 300 with the left launcher standing on it.
struct flat_field {
    int16 ground[FIELD_WIDTH];
    launcher player;

    flat_field() {
        for (int16 &row : ground) {
            row = 300;
        }
        player.setparams(BLUE, 1);
        player.putposition(18, 300);
    }
};

TEST(Shoot, FramesAndLauncherRepairs) {
    struct Case {
        const char *what;
        double speed;
        int x, y;
        float gravity, drag;
        int frames;
        int launcher_draws;
    } cases[] = {
        {"leaves the screen sideways in the first step", -1000.0, 18, 284, 10.0f, 0.0f, 1, 1},
        {"speed 0 under gravity 99 lands at the launcher's foot", 0.0, 18, 284, 99.0f, 0.0f, 7, 4},
        {"a ball at rest in the air is stopped by the frame cap", 0.0, 300, 200, 0.0f, 0.0f,
         FLIGHT_FRAME_LIMIT, 8},
    };
    for (const Case &c : cases) {
        flat_field field;
        ball shot(c.x, c.y, c.speed, 0.0, DARKGRAY);
        const auto run = test_support::run_traced(
            [&] { Shoot(&shot, c.gravity, c.drag, 0.0f, field.ground, &field.player); }, "");
        EXPECT_EQ(run.end, pc::run_end::returned) << c.what;
        EXPECT_EQ(shot.dead, 1) << c.what;
        EXPECT_EQ(test_support::count_prefix(run.lines, "delay 15"), c.frames) << c.what;
        EXPECT_EQ(test_support::count_prefix(run.lines, "fillellipse 18 290 16 16"),
                  c.launcher_draws)
            << c.what;
    }
}

TEST(Shoot, TheCappedBallIsErasedOnceMore) {
    flat_field field;
    ball shot(300, 200, 0.0, 0.0, DARKGRAY);
    const auto run = test_support::run_traced(
        [&] { Shoot(&shot, 0.0f, 0.0f, 0.0f, field.ground, &field.player); }, "");
    // Every frame erases and draws the body; the cap erases it a last time.
    EXPECT_EQ(test_support::count_prefix(run.lines, "fillellipse 300 200 4 4"),
              2 * FLIGHT_FRAME_LIMIT + 1);
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[run.lines.size() - 2], "fillellipse 300 314 3 1"); // the shadow, in grass
    EXPECT_EQ(pc::screen().at(300, 200), SKY);
}

} // namespace
