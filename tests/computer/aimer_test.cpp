// The levels: decisions that depend only on the view and the seed, speeds
// that never give the fall up, spreads in the order of the levels, and
// misses that shrink shot after shot.
#include "computer/aimer.h"

#include "fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using computer::level;

// The first `shots` misses of `skill` on `fields` seeded fields, the field
// left as it is between shots.
std::vector<std::vector<int>> misses(level skill, int fields, int shots, std::uint64_t seed = 1) {
    std::vector<std::vector<int>> out;
    for (int index = 0; index < fields; ++index) {
        // Each index gets its own terrain, from seed 100 up. The wind runs through nine values:
        // index 0 gives (0 - 4) * 10 = -40, index 8 gives 40, and index 9 starts again at -40.
        const gameview view = computer_test::seeded_view(static_cast<unsigned>(index) + 100, 10, 10,
                                                         (index % 9 - 4) * 10);
        // One player stays for all the shots at a field, so what it keeps from one decision can
        // bear on the next. A new one inside the shot loop would make each shot a first shot.
        computer::aimer player(skill, seed + static_cast<std::uint64_t>(index));
        std::vector<int> fall;
        for (int shot = 0; shot < shots; ++shot) {
            fall.push_back(player.decide(view, index % 2).end.miss);
        }
        out.push_back(fall);
    }
    return out;
}

// Misses carry a sign, so they are made absolute before adding: -30 and 30 average 30 here, not 0.
// `falls` must not be empty, and `shot` must be below the length of each row.
double mean_distance(const std::vector<std::vector<int>> &falls, std::size_t shot) {
    double sum = 0.0;
    for (const std::vector<int> &fall : falls) {
        sum += std::abs(fall[shot]);
    }
    return sum / static_cast<double>(falls.size());
}

TEST(Aimer, TheSameSeedMakesTheSameDecisions) {
    for (const level skill : {level::easy, level::normal}) {
        EXPECT_EQ(misses(skill, 10, 3, 7), misses(skill, 10, 3, 7));
        // The whole tables are compared, so one differing miss among the ten fields with three
        // shots each is enough.
        EXPECT_NE(misses(skill, 10, 3, 7), misses(skill, 10, 3, 8));
    }
}

TEST(Aimer, LevelsSpreadInTheirOrderAndLaterShotsCloseIn) {
    // Hard plays one shot because only its shot 0 is read below; the other levels need four for
    // shot 3. The three levels meet the same 60 fields, which makes their means comparable.
    const auto hard = misses(level::hard, 60, 1);
    const auto normal = misses(level::normal, 60, 4);
    const auto easy = misses(level::easy, 60, 4);
    EXPECT_LE(mean_distance(hard, 0), 10.0);
    EXPECT_LT(mean_distance(hard, 0), mean_distance(normal, 0));
    EXPECT_LT(mean_distance(normal, 0), mean_distance(easy, 0));
    for (const auto *falls : {&normal, &easy}) {
        EXPECT_LT(mean_distance(*falls, 3), mean_distance(*falls, 0));
    }
}

TEST(Aimer, NeverTypesTheSpeedThatGivesUp) {
    for (const level skill : {level::easy, level::normal, level::hard}) {
        for (unsigned seed = 0; seed < 20; ++seed) {
            gameview view = computer_test::seeded_view(seed, static_cast<int>(seed % 3), 20, -40);
            computer::aimer player(skill, seed);
            for (int shot = 0; shot < 3; ++shot) {
                const computer::shot chosen = player.decide(view, static_cast<int>(seed % 2));
                EXPECT_GE(chosen.speed, 0);
                // 998 is the limit because 999 at the speed prompt gives the fall up. The angle
                // has no such value and may use all three digits.
                EXPECT_LE(chosen.speed, 998);
                EXPECT_GE(chosen.angle, 0);
                EXPECT_LE(chosen.angle, 999);
            }
        }
    }
}

TEST(LevelNamed, KnowsTheThreeLevelsOnly) {
    EXPECT_EQ(computer::level_named("easy"), level::easy);
    EXPECT_EQ(computer::level_named("normal"), level::normal);
    EXPECT_EQ(computer::level_named("hard"), level::hard);
    EXPECT_EQ(computer::level_named("Hard"), std::nullopt);
    EXPECT_EQ(computer::level_named(""), std::nullopt);
}

} // namespace
