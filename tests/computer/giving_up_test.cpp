// The rule that gives a fall up, turn by turn: never while either side has a
// hit, only after PATIENCE own turns in a row in which neither nearest miss
// came nearer, a gain starting the count again, and at LAST_OWN_TURN whatever
// the other side has.
#include "computer/giving_up.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One own turn as the searches saw it: a hit for either side, else the
// distances of both nearest misses.
struct seen {
    bool own_hit;
    bool other_hit;
    int own_distance;
    int other_distance;
};

computer::search_result result(bool hit, int distance) {
    computer::search_result found;
    if (hit) {
        found.hit = computer::shot{};
    }
    found.nearest.end.distance = distance;
    return found;
}

// The own turn (1 for the first) at which the rule gives up, or 0.
int gives_up_at(const std::vector<seen> &turns) {
    computer::giving_up rule;
    for (std::size_t index = 0; index < turns.size(); ++index) {
        const seen &turn = turns[index];
        if (rule.now(result(turn.own_hit, turn.own_distance),
                     result(turn.other_hit, turn.other_distance))) {
            return static_cast<int>(index) + 1;
        }
    }
    return 0;
}

std::vector<seen> repeated(const seen &turn, int count) { return std::vector<seen>(count, turn); }

TEST(GivingUp, FollowsItsRuleTurnByTurn) {
    const seen stuck = {false, false, 40, 60};
    struct rule_case {
        const char *what;
        std::vector<seen> turns;
        int expected; // the own turn it gives up at, 0 for never
    } cases[] = {
        {"the same misses: after the first turn, PATIENCE more", repeated(stuck, 10),
         1 + computer::PATIENCE},
        {"a hit of its own: never", repeated({true, false, 0, 60}, 50), 0},
        {"a hit for the other side: never", repeated({false, true, 40, 0}, 50), 0},
        {"own misses coming nearer each turn: never",
         {{false, false, 50, 60},
          {false, false, 49, 60},
          {false, false, 48, 60},
          {false, false, 47, 60},
          {false, false, 46, 60},
          {false, false, 45, 60}},
         0},
        {"the other side's misses coming nearer count as well",
         {{false, false, 40, 60},
          {false, false, 40, 59},
          {false, false, 40, 58},
          {false, false, 40, 57},
          {false, false, 40, 56}},
         0},
        {"a gain starts the count again",
         {stuck, stuck, {false, false, 39, 60}, stuck, stuck, stuck, stuck},
         3 + computer::PATIENCE},
        {"a miss farther off than the nearest so far is no gain",
         {stuck, {false, false, 45, 60}, {false, false, 41, 61}, stuck},
         1 + computer::PATIENCE},
    };
    for (const rule_case &row : cases) {
        EXPECT_EQ(gives_up_at(row.turns), row.expected) << row.what;
    }
}

TEST(GivingUp, EndsAtTheLastOwnTurnWhateverTheOtherSideHas) {
    EXPECT_EQ(gives_up_at(repeated({false, true, 40, 0}, computer::LAST_OWN_TURN + 5)),
              computer::LAST_OWN_TURN);
    EXPECT_EQ(gives_up_at(repeated({true, true, 0, 0}, computer::LAST_OWN_TURN + 5)), 0)
        << "never with a hit of its own";
}

TEST(GivingUp, ANewFallStartsAfresh) {
    computer::giving_up rule;
    for (int turn = 0; turn < computer::PATIENCE; ++turn) {
        EXPECT_FALSE(rule.now(result(false, 40), result(false, 60)));
    }
    rule.new_fall();
    for (int turn = 0; turn < computer::PATIENCE; ++turn) {
        EXPECT_FALSE(rule.now(result(false, 40), result(false, 60))) << "turn " << turn + 1;
    }
    EXPECT_TRUE(rule.now(result(false, 40), result(false, 60)));
}

} // namespace
