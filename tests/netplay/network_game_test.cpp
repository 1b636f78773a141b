// Whole network games on loopback: two players and a watcher, late comers, a
// desync, a lost link, the caps, the page's files and a computer player,
// each compared with what the plain harness draws for the same keys.
#include "netplay/network_source.h"
#include "network_game.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "relay.h"

#include <cstdio>
#include <sstream>

namespace {

using namespace netplay_test;
using test_support::read_whole_file;

TEST_F(NetworkGame, TwoPlayersAndAWatcherSeeWhatOneKeyboardShows) {
    start_server();
    const auto room = make_room();
    const std::size_t length = decoded(match).size();
    auto watcher = client("watcher", {"--watch", address(), room->watch_code(), "--stop-after",
                                      std::to_string(length)});
    play_the_match_between_two(room->join_code());
    const auto watched = watcher->finish();
    EXPECT_EQ(watched.status, 0) << watched.err;
    // Both typed at every prompt, so the seat rule dropped the keys typed
    // into the other player's name, speed and angle.
    const std::string taken = keys_taken(read_whole_file(scratch.path() / "left.trace"));
    EXPECT_LT(decoded(taken).size(), decoded(match).size());
    play_plain_as("left", room->clock_value());
    expect_same_as_plain({"left", "right", "watcher"});
}

// Two people at two machines who both press at every wait, and a watcher:
// the seat rule lets through the same keys on every side, and all three draw
// and trace what one keyboard typing those keys does.
TEST_F(NetworkGame, PlayersPressingAtEveryWaitAndAWatcherAllShowTheLocalRunOfTheKeysTaken) {
    net::server_settings settings;
    settings.limits.key_burst = 10000; // each presses two matches' keys at the machine's pace
    start_server(settings);
    const auto room = make_room();
    // Each has the match twice to press, and all stop when the log holds
    // that many keys: neither can run out of keys before, whoever comes first.
    const std::string twice = match + match;
    const std::string presses = std::to_string(decoded(twice).size());
    auto watcher =
        client("watcher", {"--watch", address(), room->watch_code(), "--stop-after", presses});
    auto left = client("left", {"--join", address(), room->join_code(), "--seats", "1", "--keys",
                                twice, "--share", "each", "--stop-after", presses});
    auto right = client("right", {"--join", address(), room->join_code(), "--seats", "2", "--keys",
                                  twice, "--share", "each", "--stop-after", presses});
    for (auto *side : {left.get(), right.get(), watcher.get()}) {
        const auto ended = side->finish();
        EXPECT_EQ(ended.status, 0) << ended.err;
    }
    const std::string taken = decoded(keys_taken(read_whole_file(scratch.path() / "left.trace")));
    EXPECT_GT(taken.size(), decoded(match).size() / 2) << "the match went on";
    EXPECT_LT(taken.size(), decoded(twice).size()) << "the rule dropped some presses";
    play_plain_as("left", room->clock_value());
    expect_same_as_plain({"left", "right", "watcher"});
}

TEST_F(NetworkGame, LateComersPlayTheWholeLogThenGoLive) {
    net::server_settings settings;
    settings.limits.key_burst = 10000; // this test types the whole match at once
    start_server(settings);
    const auto room = make_room(net::SEAT_1);
    const std::string keys = decoded(match);
    for (const char key : keys) {
        room->type(static_cast<unsigned char>(key));
    }
    for (std::size_t taken = 0; taken < keys.size(); ++taken) {
        ASSERT_TRUE(key_within(*room, SECONDS_5))
            << "the room's own keys came back up to " << taken;
    }
    const std::string count = std::to_string(keys.size());
    auto late_watcher =
        client("late-watcher", {"--watch", address(), room->watch_code(), "--stop-after", count});
    auto late_player =
        client("late-player", {"--join", address(), room->join_code(), "--stop-after", count});
    EXPECT_EQ(late_watcher->finish().status, 0);
    EXPECT_EQ(late_player->finish().status, 0);
    // The room typed in player 1's seat alone: player 2's prompts took none of it.
    play_plain_as("late-watcher", room->clock_value());
    expect_same_as_plain({"late-watcher", "late-player"});
}

TEST_F(NetworkGame, LateSharersTypeOnlyTheKeysTheRoomHasNotLogged) {
    net::server_settings settings;
    settings.limits.seat_kept_ms = 0; // the early typist's seat is free once it goes
    start_server(settings);
    const auto room = make_room();
    const std::string keys = decoded(match);
    const std::size_t typed_before = 20;
    {
        const auto early = room_client(net::role::join, room->join_code());
        std::string why;
        ASSERT_TRUE(early->wait_welcome(SECONDS_5, why)) << why;
        for (std::size_t at = 0; at < typed_before; ++at) {
            early->type(static_cast<unsigned char>(keys[at]));
        }
        for (std::size_t taken = 0; taken < typed_before; ++taken) {
            ASSERT_TRUE(key_within(*room, SECONDS_5))
                << "the early typist's keys came back up to " << taken;
        }
        early->leave();
    }
    play_the_match_between_two(room->join_code());
    play_plain_as("left", room->clock_value());
    expect_same_as_plain({"left", "right"});
}

TEST_F(NetworkGame, StoppingAfterNKeysTypesNothingAtKeyN) {
    start_server();
    const auto room = make_room();
    auto typist = client("typist", {"--join", address(), room->join_code(), "--keys", match,
                                    "--share", "0/1", "--stop-after", "5"});
    EXPECT_EQ(typist->finish().status, 0);
    for (int taken = 0; taken < 5; ++taken) {
        ASSERT_TRUE(key_within(*room, SECONDS_5)) << taken;
    }
    EXPECT_FALSE(key_within(*room, std::chrono::milliseconds(300))) << "a sixth key";
}

TEST_F(NetworkGame, ADesyncEndsTheGameOnEverySideWithOneMessage) {
    start_server();
    const auto room = make_room();
    auto left =
        client("left", {"--join", address(), room->join_code(), "--keys", match, "--share", "0/2"});
    auto right = client(
        "right", {"--join", address(), room->join_code(), "--keys", match, "--share", "1/2"});
    // Once both play, the room's maker (a player in no seat) reports a copy of
    // the game that is not what it should be.
    const auto seated = std::chrono::steady_clock::now() + SECONDS_5;
    while (room->status().players < 3 && std::chrono::steady_clock::now() < seated) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(room->status().players, 3);
    room->key_wait(0xBAD);
    for (auto *side : {left.get(), right.get()}) {
        const auto ended = side->finish();
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(test_support::split_lines(ended.err).size(), 1u) << ended.err;
        EXPECT_NE(ended.err.find("out of step at key 0"), std::string::npos) << ended.err;
    }
    const auto deadline = std::chrono::steady_clock::now() + SECONDS_5;
    while (!room->ended() && std::chrono::steady_clock::now() < deadline) {
        key_within(*room, std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(room->ended());
    EXPECT_NE(room->fault().find("out of step"), std::string::npos) << room->fault();
}

TEST_F(NetworkGame, AWatcherWhoseCopyDiffersStopsAloneAndThePlayersGoOn) {
    start_server();
    const auto room = make_room();
    const auto watcher = room_client(net::role::watch, room->watch_code());
    std::string why;
    ASSERT_TRUE(watcher->wait_welcome(SECONDS_5, why)) << why;
    play_the_match_between_two(room->join_code());
    // Its copy is not the players' at any wait: it stops at the first they
    // agreed on (one who joined after the first key caught up through it).
    const std::size_t length = decoded(match).size();
    std::size_t taken = 0;
    while (taken < length && !watcher->ended()) {
        watcher->key_wait(0xBAD);
        if (!key_within(*watcher, SECONDS_5)) {
            break;
        }
        ++taken;
    }
    EXPECT_TRUE(watcher->ended());
    EXPECT_LT(taken, length);
    const std::string fault = watcher->fault();
    EXPECT_EQ(fault.rfind("this watcher's game went out of step with the players' at key ", 0), 0u)
        << fault;
    EXPECT_NE(fault.find(": it stops here, the players go on"), std::string::npos) << fault;
    EXPECT_FALSE(watcher->poll()) << "it took no key after the difference";
    play_plain_as("left", room->clock_value());
    expect_same_as_plain({"left", "right"});
}

TEST_F(NetworkGame, APlayerCutOffComesBackAndTheMatchGoesOn) {
    start_server();
    const auto room = make_room();
    netplay_test::relay link(port());
    ASSERT_NE(link.port(), 0);
    auto left = client("left", {"--join", "127.0.0.1:" + std::to_string(link.port()),
                                room->join_code(), "--keys", match, "--share", "0/2"});
    auto right = client(
        "right", {"--join", address(), room->join_code(), "--keys", match, "--share", "1/2"});
    // A quarter of the way through the match, the left player's link goes down.
    const std::size_t length = decoded(match).size();
    for (std::size_t taken = 0; taken < length / 4; ++taken) {
        ASSERT_TRUE(key_within(*room, SECONDS_5)) << "key " << taken;
    }
    link.cut();
    const auto left_end = left->finish();
    const auto right_end = right->finish();
    EXPECT_EQ(left_end.status, 0) << left_end.err;
    EXPECT_EQ(right_end.status, 0) << right_end.err;
    play_plain_as("left", room->clock_value());
    expect_same_as_plain({"left", "right"});
}

TEST_F(NetworkGame, TheConnectionCapTurnsAwayOnlyTheNewcomer) {
    net::server_settings settings;
    settings.connections = 3;
    start_server(settings);
    const auto room = make_room();
    raw_socket second(port());
    raw_socket third(port());
    ASSERT_EQ(second.upgrade(), 101);
    ASSERT_EQ(third.upgrade(), 101);
    raw_socket fourth(port());
    EXPECT_TRUE(fourth.closed_within(SECONDS_5));
    EXPECT_FALSE(second.closed_within(std::chrono::milliseconds(100)));
    EXPECT_FALSE(room->ended());
}

// One of several servers behind a proxy (--prefix): the client asks for the
// code's path, and another server's path or code is refused as such.
TEST_F(NetworkGame, APrefixedServerTakesItsOwnCodesAtItsPathAndNoOthers) {
    net::server_settings settings;
    settings.prefix = "B7";
    start_server(settings);
    const auto room = make_room();
    ASSERT_EQ(net::code_prefix(room->join_code()), "B7");
    const auto joiner = room_client(net::role::join, room->join_code());
    std::string why;
    EXPECT_TRUE(joiner->wait_welcome(SECONDS_5, why)) << "at /ws/B7: " << why;
    const auto misdirected = room_client(net::role::join, "A" + room->join_code().substr(2));
    EXPECT_FALSE(misdirected->wait_welcome(SECONDS_5, why));
    EXPECT_NE(why.find("it answered 421 Misdirected Request: this server holds the rooms whose "
                       "codes start with B7, not A"),
              std::string::npos)
        << why;
    raw_socket other_code(port());
    ASSERT_EQ(other_code.upgrade(), 101);
    other_code.send_frame(hello_frame(net::role::watch, "A" + room->watch_code().substr(2)));
    EXPECT_EQ(refusal(other_code), net::fault::wrong_server);
    EXPECT_FALSE(room->ended());
}

TEST_F(NetworkGame, TheCountersPageIsThereWhenAskedFor) {
    net::server_settings settings;
    settings.metrics = true;
    start_server(settings);
    const auto room = make_room();
    raw_socket socket(port());
    socket.send_bytes("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string page;
    while (const auto got = socket.read_line(std::chrono::milliseconds(500))) {
        page += *got;
    }
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
    EXPECT_NE(page.find("\nskyhurlers_rooms 1\n"), std::string::npos) << page;
    EXPECT_NE(page.find("skyhurlers_refused_total{reason=\"flood\"} 0"), std::string::npos);
}

TEST_F(NetworkGame, TheServerServesThePagesFilesAndNothingElse) {
    const std::filesystem::path page = scratch.path() / "page";
    std::filesystem::create_directory(page);
    test_support::write_whole_file(page / "index.html", "<p>the page</p>");
    test_support::write_whole_file(page / "net.js", "// net");
    test_support::write_whole_file(page / ".secret", "hidden");
    test_support::write_whole_file(scratch.path() / "outside.txt", "outside");
    net::server_settings settings;
    settings.web_dir = page.string();
    start_server(settings);
    const struct {
        const char *request;
        int status;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"GET /net.js?v=0123456789abcdef HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"HEAD /index.html HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"GET /../outside.txt HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"GET /%2e%2e/outside.txt HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"GET /.secret HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"GET /missing.js HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
        {"GET /health HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", 404},
    };
    for (const auto &each : cases) {
        EXPECT_EQ(http_status(port(), each.request), each.status) << each.request;
    }
}

} // namespace

namespace {

TEST_F(NetworkGame, AComputerPlayerTypesIntoTheRoomLikeARemotePlayer) {
    start_server();
    const auto room = make_room();
    // The plain harness with the same computers and clock: the person answers
    // the title, the questions and the settings, the computers the whole match.
    const auto plain = test_support::run_headless_binary(
        {"--keys", "xn10\\r10\\r1\\r1\\rn", "--computer", "both", "--level", "hard", "--time",
         std::to_string(room->clock_value()), "--screenshot", "plain.png", "--trace",
         "plain.trace"},
        scratch.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Over the network the person's keys are typed as their places in the
    // room's log come; the computers' places are left to them.
    const std::string every_key = keys_taken(read_whole_file(scratch.path() / "plain.trace"));
    const std::size_t taken = decoded(every_key).size();
    ASSERT_GT(taken, 40U);
    auto robots = client("robots", {"--join", address(), room->join_code(), "--keys", every_key,
                                    "--share", "0/1", "--computer", "both", "--level", "hard"});
    auto watcher = client("watcher", {"--watch", address(), room->watch_code(), "--stop-after",
                                      std::to_string(taken)});
    const auto robots_end = robots->finish();
    const auto watched = watcher->finish();
    EXPECT_EQ(robots_end.status, 0) << robots_end.err;
    EXPECT_EQ(watched.status, 0) << watched.err;
    expect_same_as_plain({"robots", "watcher"});
}

// The room's thread wakes the back end whenever a key comes, and a back end
// may be gone as soon as its run is over: keys after the run must never reach it.
TEST_F(NetworkGame, KeysAfterTheRunNeverWakeTheBackEndThatIsGone) {
    start_server();
    const auto room = make_room();
    const auto friend_in_room = room_client(net::role::join, room->join_code());
    std::string why;
    ASSERT_TRUE(friend_in_room->wait_welcome(SECONDS_5, why)) << why;
    pc::headless::script_keys nothing("");
    netplay::network_source keys(*room, nothing);
    auto headless = std::make_unique<pc::headless::backend>(keys, 1L);
    friend_in_room->type('x');
    int taken = -1;
    pc::run(*headless, [&] { taken = pc::getch(); });
    EXPECT_EQ(taken, 'x');
    headless.reset();
    // Each key makes the room's thread call its waker, after the key is in.
    friend_in_room->type('y');
    const auto deadline = std::chrono::steady_clock::now() + SECONDS_5;
    std::optional<net::sequenced_key> later;
    while (!later && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        later = room->poll();
    }
    ASSERT_TRUE(later);
    EXPECT_EQ(later->code, 'y');
}

} // namespace
