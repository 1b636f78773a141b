// Network games kept as match files: each client keeps the keys its game
// took (after the seat rule) at its own times, a late joiner's caught-up keys
// at time 0, and the file plays alone, with no room, to that client's trace.
#include "network_game.h"
#include "record/match_file.h"

#include <algorithm>

namespace {

using namespace netplay_test;
using test_support::read_whole_file;

class NetworkRecording : public NetworkGame {
  protected:
    record::match kept(const std::string &name) {
        record::match played;
        std::string error;
        EXPECT_TRUE(record::load_match((scratch.path() / (name + ".skym")).string(), played, error))
            << error;
        return played;
    }
    // The plain harness plays the client's file to the client's own trace.
    void expect_file_plays_as_the_client(const std::string &name) {
        const auto alone = test_support::run_headless_binary(
            {"--match", name + ".skym", "--trace", name + "-alone.trace"}, scratch.path());
        ASSERT_EQ(alone.status, 0) << alone.err;
        EXPECT_TRUE(read_whole_file(scratch.path() / (name + "-alone.trace")) ==
                    read_whole_file(scratch.path() / (name + ".trace")))
            << name;
    }
};

TEST_F(NetworkRecording, EachPlayerKeepsTheKeysItsGameTookAndTheFilePlaysAlone) {
    start_server();
    const auto room = make_room();
    auto left = client("left", {"--join", address(), room->join_code(), "--keys", match, "--share",
                                "0/2", "--record", "left.skym"});
    auto right = client("right", {"--join", address(), room->join_code(), "--keys", match,
                                  "--share", "1/2", "--record", "right.skym"});
    EXPECT_EQ(left->finish().status, 0);
    EXPECT_EQ(right->finish().status, 0);
    for (const std::string name : {"left", "right"}) {
        const record::match played = kept(name);
        EXPECT_EQ(played.clock_value, room->clock_value());
        EXPECT_EQ(played.keys.size(),
                  decoded(keys_taken(read_whole_file(scratch.path() / (name + ".trace")))).size())
            << "the keys after the seat rule, not the log";
        EXPECT_GT(played.keys.back().at_ms, 0) << "live keys at the client's own times";
        expect_file_plays_as_the_client(name);
    }
}

TEST_F(NetworkRecording, ALateWatchersFileHoldsTheKeysItCaughtUpWithAtTimeZero) {
    net::server_settings settings;
    settings.limits.key_burst = 10000; // this test types half the match at once
    start_server(settings);
    const auto room = make_room(net::BOTH_SEATS);
    const std::string keys = decoded(match);
    const std::size_t before = keys.size() / 2;
    for (std::size_t at = 0; at < before; ++at) {
        room->type(static_cast<unsigned char>(keys[at]));
    }
    for (std::size_t taken = 0; taken < before; ++taken) {
        ASSERT_TRUE(key_within(*room, SECONDS_5))
            << "the room's own keys came back up to " << taken;
    }
    auto late = client("late", {"--watch", address(), room->watch_code(), "--stop-after",
                                std::to_string(keys.size()), "--record", "late.skym"});
    const auto deadline = std::chrono::steady_clock::now() + SECONDS_5;
    while (room->status().watchers < 1 && std::chrono::steady_clock::now() < deadline) {
        key_within(*room, std::chrono::milliseconds(10));
    }
    ASSERT_EQ(room->status().watchers, 1);
    for (std::size_t at = before; at < keys.size(); ++at) {
        room->type(static_cast<unsigned char>(keys[at]));
    }
    EXPECT_EQ(late->finish().status, 0);
    const record::match played = kept("late");
    ASSERT_EQ(played.keys.size(), keys.size());
    const auto first_timed =
        std::find_if(played.keys.begin(), played.keys.end(),
                     [](const record::recorded_key &key) { return key.at_ms != 0; });
    // The catch-up waits no time, so the first live keys may come at 0 too,
    // until the game's first delay after it.
    EXPECT_GE(static_cast<std::size_t>(first_timed - played.keys.begin()), before)
        << "the keys of its welcome at time 0";
    EXPECT_NE(first_timed, played.keys.end()) << "then its own times";
    expect_file_plays_as_the_client("late");
}

} // namespace
