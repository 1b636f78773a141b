// Whole rooms on a simulated clock, a fixed set of seeds (the fuzzer tries
// more): delays, cuts, damaged messages, late joins, a player killed and
// back, both seats pressing at every wait; every client's game must be the
// plain game of the keys it took, and the same as the live watcher's.
#include "fuzz/room_simulation.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(RoomSimulation, EverySeedsRoomKeepsEveryClientInStep) {
    test_support::scratch_directory place;
    std::filesystem::copy_file(test_support::repository_rules(), place.path() / "rules.txt");
    place.enter();
    int cuts = 0;
    int kills = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const room_simulation::outcome played = room_simulation::simulate_seed(seed);
        EXPECT_EQ(played.failure, "") << "seed " << seed;
        EXPECT_GT(played.log_length, 20u) << "seed " << seed << ": the match went on";
        cuts += played.cuts;
        kills += played.kills;
    }
    EXPECT_GT(cuts, 0) << "the seeds cut connections";
    EXPECT_GT(kills, 0) << "the seeds kill players";
}

} // namespace
