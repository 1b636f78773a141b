// The computer's trial shots against the game's own flights: the same end
// point, the same verdict of the hit tests and the same crater, under every
// kind of weather, the frame cap and the edge columns included; the search's
// quicker flights to the same verdicts.
#include "computer/trial.h"

#include "fields.h"
#include "game_flight.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The drag is in thousandths, as seeded_view takes it: 10 units become 0.01. A positive wind blows
// toward larger x, a negative one toward smaller x.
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
    {"no gravity, heavy drag: balls come to rest in the air", 0, 65, 0},
    {"little gravity, heavy drag: balls sink slowly", 1, 78, 0},
};

struct typed {
    int speed, angle;
};

// The list reaches from speed 0 to 998, the highest that does not give up, and includes angles
// past a full circle: 999 is two turns and 279 degrees.
const typed SHOTS[] = {{0, 0},    {0, 45},   {30, 45},  {60, 30},  {75, 45},  {90, 60},
                       {120, 80}, {200, 10}, {998, 45}, {50, 90},  {20, 135}, {5, 100},
                       {80, 200}, {60, 300}, {40, 359}, {500, 89}, {3, 91},   {998, 999}};

// Every weather meets three terrains, both shooters and all 18 shots, 8 * 3 * 2 * 18 = 864 pairs
// of flights. Both sides start from the same const view, so no crater carries over from one shot
// to the next.
TEST(Trial, EndsWhereTheGamesFlightEnds) {
    for (const weather &conditions : WEATHERS) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const gameview view = computer_test::seeded_view(
                seed, conditions.gravity, conditions.drag_units, conditions.wind);
            for (int shooter = 0; shooter < 2; ++shooter) {
                const computer::turn_field field = computer::field_for(view, shooter);
                for (const typed &shot : SHOTS) {
                    const std::string where =
                        std::string(conditions.what) + ", field " + std::to_string(seed) +
                        ", player " + std::to_string(shooter + 1) + ", speed " +
                        std::to_string(shot.speed) + ", angle " + std::to_string(shot.angle);
                    const computer::flight_end end = computer::fly(field, shot.speed, shot.angle);
                    const computer_test::flown game =
                        computer_test::game_flight(view, shooter, shot.speed, shot.angle);
                    // End points must agree to the pixel. A difference stops the test here, since
                    // the verdict and crater checks below build on the same end point.
                    ASSERT_EQ(end.x, game.x) << where;
                    ASSERT_EQ(end.y, game.y) << where;
                    // game_flight reports a target hit only when the shooter was not hit, so an
                    // own goal comes first there. Comparing both flags also covers a miss, where
                    // both are false.
                    EXPECT_EQ(end.result == computer::outcome::own_goal, game.hit_self) << where;
                    EXPECT_EQ(end.result == computer::outcome::hit, game.hit_target) << where;

                    // The crater is dug into a copy of the ground from before the shot. When the
                    // flight did not land, the copy stays untouched, and the game must have left
                    // its ground unchanged too.
                    std::vector<int16> dug(view.ground, view.ground + FIELD_WIDTH);
                    if (end.landed) {
                        // This ball never flies: it has no speed and stands at the trial's end
                        // point only so that the game's own dig can make the crater.
                        ball crater(end.x, end.y, 0.0, 0.0, DARKGRAY);
                        crater.dig(dug.data());
                    }
                    EXPECT_EQ(dug, game.ground) << where;

                    // The search's shortcut changes no verdict, and where it
                    // does not stop early, no end point.
                    const computer::flight_end quick =
                        computer::fly(field, shot.speed, shot.angle, FLIGHT_FRAME_LIMIT,
                                      computer::flight_kind::search);
                    EXPECT_EQ(quick.result, end.result) << where;
                    // A settled flight stopped as soon as its verdict was certain, so its position
                    // and frame count may differ from the full flight. Only the verdict is
                    // compared then.
                    if (!quick.settled) {
                        EXPECT_EQ(quick.x, end.x) << where;
                        EXPECT_EQ(quick.y, end.y) << where;
                        EXPECT_EQ(quick.frames, end.frames) << where;
                    }
                }
            }
        }
    }
}

TEST(Trial, MissCountsInTheDirectionOfFire) {
    const gameview view = computer_test::seeded_view(4, 10, 10, 0);
    for (int shooter = 0; shooter < 2; ++shooter) {
        const computer::turn_field field = computer::field_for(view, shooter);
        const computer::flight_end dropped = computer::fly(field, 0, 0);
        EXPECT_EQ(dropped.result, computer::outcome::own_goal);
        // The launchers stand at columns 18 and RIGHT - 18, which puts RIGHT - 36 columns between
        // them. Short is negative for both shooters, although the second one fires toward smaller
        // x.
        EXPECT_EQ(dropped.miss, -(RIGHT - 2 * 18)) << "at its own foot: the whole way short";
        const computer::flight_end far = computer::fly(field, 998, 45);
        EXPECT_GT(far.miss, 0) << "gone off the far side";
        // A ball that leaves the field meets no ground, so it must not be reported as landed and
        // digs no crater.
        EXPECT_FALSE(far.landed);
    }
}

} // namespace
