// The aim: the hard search's shots hit in the game's own flight, and a field
// where nothing can hit still gets a harmless answer the editors accept.
#include "computer/aim.h"

#include "fields.h"
#include "game_flight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

TEST(BestShot, HitsInTheGamesOwnFlight) {
    const int winds[] = {0, 17, -23, 40, -40};
    for (unsigned seed = 0; seed < 30; ++seed) {
        const int wind = winds[seed % 5];
        const gameview view = computer_test::seeded_view(seed, 5 + static_cast<int>(seed % 16),
                                                         static_cast<int>(seed % 21), wind);
        const int shooter = static_cast<int>(seed % 2);
        const computer::shot found = computer::best_shot(computer::field_for(view, shooter));
        const std::string where = "field " + std::to_string(seed);
        ASSERT_EQ(found.end.result, computer::outcome::hit) << where;
        EXPECT_GE(found.speed, 0) << where;
        EXPECT_LE(found.speed, computer::HIGHEST_SPEED) << where;
        const computer_test::flown game =
            computer_test::game_flight(view, shooter, found.speed, found.angle);
        EXPECT_TRUE(game.hit_target)
            << where << ": speed " << found.speed << " angle " << found.angle;
    }
}

// No gravity, the strongest wind against the shooter and a ridge between the
// launchers: rising balls never come down, falling ones meet the ridge.
gameview field_without_a_hit(float drag) {
    gameview view = computer_test::seeded_view(2, 0, 0, -40);
    std::fill(view.ground + 200, view.ground + 440, static_cast<int16>(40));
    view.drag = drag;
    return view;
}

TEST(BestShot, WhereNothingHitsAnswersWithoutAnOwnGoal) {
    for (const float drag : {0.005f, 0.02f}) {
        const computer::shot found =
            computer::best_shot(computer::field_for(field_without_a_hit(drag), 0));
        EXPECT_EQ(found.end.result, computer::outcome::miss) << "drag " << drag;
        EXPECT_GE(found.speed, 0);
        EXPECT_LE(found.speed, computer::HIGHEST_SPEED);
        EXPECT_GE(found.angle, 0);
        EXPECT_LE(found.angle, 359);
    }
}

TEST(BestShot, ASmallBudgetStillGivesAnAnswer) {
    const gameview view = computer_test::seeded_view(3, 0, 20, 0);
    const computer::shot found = computer::best_shot(computer::field_for(view, 1), 1);
    EXPECT_LE(found.speed, computer::HIGHEST_SPEED);
    EXPECT_NE(found.end.result, computer::outcome::own_goal);
}

} // namespace
