// A whole room in this process with no socket at all: a sequencer on a
// thread, the game's client in both seats (two people at one keyboard), a
// third player turned away and a watcher, each through the loopback link.
// The networked game gives the same trace as the plain one.
#include "game/main.h"
#include "netplay/loopback_link.h"
#include "netplay/network_backend.h"
#include "netplay/network_source.h"
#include "platform/headless/backend.h"
#include "platform/prompt.h"
#include "platform/run.h"
#include "platform/trace.h"
#include "room_keys.h"
#include "room_loop.h"
#include "support/scratch.h"
#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

constexpr auto SECONDS_5 = std::chrono::seconds(5);
// The start of a one-fall match: names, settings and three shots.
const std::string MATCH = "xnAda\rBob\r 20\r0\r1\r1\r 60\r45\r55\r135\r40\r45\r  n";

// A scratch folder with the instructions, and a sequencer on a thread that
// every client reaches through a loopback link.
class LoopbackRoom : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::copy_file(test_support::repository_rules(), place.path() / "rules.txt");
        place.enter();
    }

    test_support::scratch_directory place;
    netplay_test::room_loop rooms;
    const netplay::room_client::link_maker loopback = [this](netplay::link_events &events) {
        return std::make_unique<netplay::loopback_link>(rooms, events);
    };
};

TEST_F(LoopbackRoom, AMatchPlaysThroughTheLoopbackLikeOneKeyboard) {
    std::string why;
    netplay::room_client host(net::role::create, "", loopback, {}, net::BOTH_SEATS);
    ASSERT_TRUE(host.wait_welcome(SECONDS_5, why)) << why;
    netplay::room_client other(net::role::join, host.join_code(), loopback);
    EXPECT_FALSE(other.wait_welcome(SECONDS_5, why));
    EXPECT_NE(why.find("both its players"), std::string::npos) << why;
    netplay::room_client watcher(net::role::watch, host.watch_code(), loopback);
    ASSERT_TRUE(watcher.wait_welcome(SECONDS_5, why)) << why;

    netplay::shared_script_keys typing(MATCH, 0, 1, host);
    netplay::source_limits limits;
    limits.stop_after = MATCH.size();
    limits.idle_limit = SECONDS_5;
    netplay::network_source keys(host, typing, limits);
    pc::headless::backend headless(keys, static_cast<long>(host.clock_value()));
    pc::trace_to_memory();
    pc::run(headless, [] { GameMain(); });
    const std::vector<std::string> networked = test_support::split_lines(pc::traced_text());
    pc::trace_off();
    EXPECT_EQ(keys.fault(), "");

    std::string watched;
    while (const std::optional<int> key = netplay_test::key_within(watcher, SECONDS_5)) {
        watched += static_cast<char>(*key);
        if (watched.size() == MATCH.size()) {
            break;
        }
    }
    EXPECT_EQ(watched, MATCH) << "the watcher's log is the keys in order";
    const test_support::traced_run plain =
        test_support::run_traced([] { GameMain(); }, MATCH, static_cast<long>(host.clock_value()));
    EXPECT_GT(networked.size(), 10000u) << "the match went on through its shots";
    EXPECT_EQ(networked, plain.lines);
    host.leave();
    watcher.leave();
}

// A watcher coming in after a shot was fired sees the field where the ball
// landed at once: the flight of the log's last key is caught up with unseen,
// as every key before it, not played in real time.
TEST_F(LoopbackRoom, ALateWatcherDrawsAtOnceAfterTheLogsLastShot) {
    // Names, settings, then a shot: its ENTER, the log's last key, fires it.
    const std::string fired = "xnAda\rBob\r 20\r0\r1\r1\r 60\r45\r";
    std::string why;
    netplay::room_client host(net::role::create, "", loopback, {}, net::BOTH_SEATS);
    ASSERT_TRUE(host.wait_welcome(SECONDS_5, why)) << why;
    for (const char key : fired) {
        host.type(static_cast<unsigned char>(key));
    }
    for (std::size_t logged = 0; logged < fired.size(); ++logged) {
        ASSERT_TRUE(netplay_test::key_within(host, SECONDS_5)) << "the room logged every key";
    }
    netplay::room_client watcher(net::role::watch, host.watch_code(), loopback);
    ASSERT_TRUE(watcher.wait_welcome(SECONDS_5, why)) << why;
    ASSERT_EQ(watcher.catch_up_length(), fired.size());

    netplay::source_limits limits;
    limits.stop_after = fired.size(); // ends at the wait after the shot
    limits.idle_limit = SECONDS_5;
    pc::headless::script_keys nothing("");
    netplay::network_source keys(watcher, nothing, limits);
    pc::headless::backend headless(keys, static_cast<long>(watcher.clock_value()));
    int presents = 0;
    headless.on_present([&](const pc::framebuffer &, int first_row, int last_row, long) {
        ++presents;
        EXPECT_EQ(first_row, 0);
        EXPECT_EQ(last_row, pc::SCREEN_HEIGHT - 1) << "the whole picture, once";
    });
    netplay::network_backend catching_up(headless, watcher, keys);
    pc::run(catching_up, [] { GameMain(); });
    EXPECT_EQ(headless.elapsed_ms(), 0) << "no delay of the flight was waited";
    EXPECT_EQ(presents, 1);
    EXPECT_FALSE(keys.catching_up());
    host.leave();
    watcher.leave();
}

// Whether the room's log reaches `length` within `limit`, without polling the client.
bool logged_within(const netplay::room_client &room, std::size_t length,
                   std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (room.logged() < length && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return room.logged() >= length;
}

// A dropped key moves the log on and wakes no one: the same poll must let
// this side type at the new position, or both sides sleep until a timeout.
TEST_F(LoopbackRoom, AKeyTheSeatRuleDropsLetsThisSideTypeTheNextAtOnce) {
    std::string why;
    netplay::room_client second(net::role::create, "", loopback, {}, net::SEAT_2);
    ASSERT_TRUE(second.wait_welcome(SECONDS_5, why)) << why;
    const pc::waiting_prompt before = pc::prompt_now();
    pc::prompt_now() = {pc::prompt::name, 0, before.serial + 1}; // player 1's name
    netplay::shared_script_keys typing("ab", 0, 1, second);
    netplay::network_source keys(second, typing);
    EXPECT_FALSE(keys.poll(0)) << "'a' is typed, not yet back";
    ASSERT_TRUE(logged_within(second, 1, SECONDS_5));
    EXPECT_FALSE(keys.poll(0)) << "'a' came from player 2's seat: dropped";
    EXPECT_TRUE(logged_within(second, 2, SECONDS_5)) << "'b' was typed in the same poll";
    pc::prompt_now() = before;
    second.leave();
}

} // namespace
