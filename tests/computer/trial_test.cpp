// The computer's trial shots against the game's own flights: the same end
// point, the same verdict of the hit tests and the same crater, under every
// kind of weather, the frame cap and the edge columns included.
#include "computer/trial.h"

#include "fields.h"
#include "game_flight.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct weather {
    const char *what;
    int gravity, drag_units, wind;
};

const weather WEATHERS[] = {
    {"the suggested settings", 10, 10, 0},
    {"a strong wind toward larger x", 10, 10, 40},
    {"a strong wind toward smaller x", 15, 5, -40},
    {"heavy gravity, no drag", 99, 0, -7},
    {"no gravity: balls rise until the frame cap", 0, 20, 0},
    {"no gravity, no drag, no wind", 0, 0, 0},
};

struct typed {
    int speed, angle;
};

const typed SHOTS[] = {{0, 0},    {0, 45},   {30, 45},  {60, 30},  {75, 45},  {90, 60},
                       {120, 80}, {200, 10}, {998, 45}, {50, 90},  {20, 135}, {5, 100},
                       {80, 200}, {60, 300}, {40, 359}, {500, 89}, {3, 91},   {998, 999}};

TEST(Trial, EndsWhereTheGamesFlightEnds) {
    for (const weather &w : WEATHERS) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const gameview view = computer_test::seeded_view(seed, w.gravity, w.drag_units, w.wind);
            for (int shooter = 0; shooter < 2; ++shooter) {
                const computer::range field = computer::range_of(view, shooter);
                for (const typed &shot : SHOTS) {
                    const std::string where =
                        std::string(w.what) + ", field " + std::to_string(seed) + ", player " +
                        std::to_string(shooter + 1) + ", speed " + std::to_string(shot.speed) +
                        ", angle " + std::to_string(shot.angle);
                    const computer::trial end = computer::fly(field, shot.speed, shot.angle);
                    const computer_test::flown game =
                        computer_test::game_flight(view, shooter, shot.speed, shot.angle);
                    ASSERT_EQ(end.x, game.x) << where;
                    ASSERT_EQ(end.y, game.y) << where;
                    EXPECT_EQ(end.result == computer::outcome::own_goal, game.hit_self) << where;
                    EXPECT_EQ(end.result == computer::outcome::hit, game.hit_target) << where;

                    std::vector<int16> dug(view.ground, view.ground + FIELD_WIDTH);
                    if (end.landed) {
                        ball crater(end.x, end.y, 0.0, 0.0, DARKGRAY);
                        crater.dig(dug.data());
                    }
                    EXPECT_EQ(dug, game.ground) << where;
                }
            }
        }
    }
}

TEST(Trial, MissCountsInTheDirectionOfFire) {
    const gameview view = computer_test::seeded_view(4, 10, 10, 0);
    for (int shooter = 0; shooter < 2; ++shooter) {
        const computer::range field = computer::range_of(view, shooter);
        const computer::trial dropped = computer::fly(field, 0, 0);
        EXPECT_EQ(dropped.result, computer::outcome::own_goal);
        EXPECT_EQ(dropped.miss, -(RIGHT - 2 * 18)) << "at its own foot: the whole way short";
        const computer::trial far = computer::fly(field, 998, 45);
        EXPECT_GT(far.miss, 0) << "gone off the far side";
        EXPECT_FALSE(far.landed);
    }
}

} // namespace
