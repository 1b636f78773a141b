// Whole network games on loopback: a server in this process on a free port,
// headless clients as child processes, and their pictures and traces compared
// with the plain harness's for the same keys and clock value.
#include "harness/options.h"
#include "net/codes.h"
#include "net/websocket/server.h"
#include "netplay/socket_link.h"
#include "raw_socket.h"
#include "relay.h"
#include "room_keys.h"
#include "support/child_process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

using netplay_test::raw_socket;
using test_support::read_whole_file;
using test_support::running_child;

constexpr auto SECONDS_5 = std::chrono::seconds(5);

// A nine-fall match of the trace fixture, as --keys writes it.
std::string nine_fall_match() {
    std::istringstream lines(read_whole_file(std::filesystem::path(SKYHURLERS_SOURCE_DIR) /
                                             "tests" / "app" / "trace_fixture.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("long-match-02\t", 0) == 0) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');) {
                fields.push_back(cell);
            }
            return fields.at(3);
        }
    }
    return "";
}

std::string decoded(const std::string &escaped) {
    std::string keys;
    std::string error;
    EXPECT_TRUE(harness::decode_keys(escaped, keys, error)) << error;
    return keys;
}

// The keys a run's trace shows the game taking, as --keys writes them.
std::string keys_taken(const std::string &trace) {
    std::string keys;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("getch ", 0) == 0) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", std::stoi(line.substr(6)));
            keys += escaped;
        }
    }
    return keys;
}

class NetworkGame : public ::testing::Test {
  protected:
    test_support::scratch_directory scratch;
    std::unique_ptr<net::server> server;
    std::thread serving;
    const std::string match = nine_fall_match();

    void SetUp() override {
        ASSERT_FALSE(match.empty());
        std::filesystem::copy_file(test_support::repository_rules(), scratch.path() / "rules.txt");
    }
    void TearDown() override {
        if (server) {
            server->stop();
            serving.join();
        }
    }
    void start_server(net::server_settings settings = {}) {
        settings.bind = "127.0.0.1";
        settings.port = 0;
        server = std::make_unique<net::server>(settings);
        serving = std::thread([this] { server->run(); });
    }
    unsigned short port() const { return server->port(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }

    // A room made by this test, which stays in it as a player: in no seat, so
    // the clients take both, unless told to sit in `seats` itself.
    std::unique_ptr<netplay::room_client> make_room(std::uint8_t seats = 0) {
        auto room = std::make_unique<netplay::room_client>(
            net::role::create, "",
            [this](netplay::link_events &events) {
                return std::make_unique<netplay::socket_link>("127.0.0.1", port(), events);
            },
            netplay::reconnect_policy{0}, seats);
        std::string why;
        EXPECT_TRUE(room->wait_welcome(SECONDS_5, why)) << why;
        return room;
    }
    std::unique_ptr<running_child> client(const std::string &name,
                                          std::vector<std::string> arguments) {
        arguments.insert(arguments.end(),
                         {"--screenshot", name + ".png", "--trace", name + ".trace"});
        return std::make_unique<running_child>(test_support::headless_command(arguments),
                                               scratch.path(), name);
    }
    // What the plain harness draws and traces for the same keys and clock value.
    void play_plain(const std::string &keys, std::uint32_t clock) {
        const auto plain = test_support::run_headless_binary(
            {"--keys", keys, "--time", std::to_string(clock), "--screenshot", "plain.png",
             "--trace", "plain.trace"},
            scratch.path());
        ASSERT_EQ(plain.status, 0) << plain.err;
    }
    // The plain harness's run of the keys client `name` took, after the seat rule.
    void play_plain_as(const std::string &name, std::uint32_t clock) {
        play_plain(keys_taken(read_whole_file(scratch.path() / (name + ".trace"))), clock);
    }
    void expect_same_as_plain(const std::vector<std::string> &names) {
        const std::string picture = read_whole_file(scratch.path() / "plain.png");
        const std::string trace = read_whole_file(scratch.path() / "plain.trace");
        ASSERT_FALSE(picture.empty());
        for (const std::string &name : names) {
            EXPECT_TRUE(read_whole_file(scratch.path() / (name + ".png")) == picture) << name;
            EXPECT_TRUE(read_whole_file(scratch.path() / (name + ".trace")) == trace) << name;
        }
    }
    void play_the_match_between_two(const std::string &join_code) {
        auto left =
            client("left", {"--join", address(), join_code, "--keys", match, "--share", "0/2"});
        auto right =
            client("right", {"--join", address(), join_code, "--keys", match, "--share", "1/2"});
        const auto left_end = left->finish();
        const auto right_end = right->finish();
        EXPECT_EQ(left_end.status, 0) << left_end.err;
        EXPECT_EQ(right_end.status, 0) << right_end.err;
    }
};

std::vector<std::uint8_t> hello_frame(net::role wanted, const std::string &code,
                                      std::uint16_t protocol = net::PROTOCOL_VERSION) {
    return net::encode(net::client_message(net::hello{protocol, net::GAME_VERSION, wanted, code}));
}

TEST_F(NetworkGame, TwoPlayersAndAWatcherSeeWhatOneKeyboardShows) {
    start_server();
    const auto room = make_room();
    const std::size_t length = decoded(match).size();
    auto watcher = client("watcher", {"--watch", address(), room->watch_code(), "--stop-after",
                                      std::to_string(length)});
    play_the_match_between_two(room->join_code());
    const auto watched = watcher->finish();
    EXPECT_EQ(watched.status, 0) << watched.err;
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
        ASSERT_TRUE(netplay_test::key_within(*room, SECONDS_5))
            << "the room's own keys came back up to " << taken;
    }
    const std::string count = std::to_string(keys.size());
    auto late_watcher =
        client("late-watcher", {"--watch", address(), room->watch_code(), "--stop-after", count});
    auto late_player =
        client("late-player", {"--join", address(), room->join_code(), "--stop-after", count});
    EXPECT_EQ(late_watcher->finish().status, 0);
    EXPECT_EQ(late_player->finish().status, 0);
    // The room typed in player 1's seat alone, so player 2's prompts took none of it.
    play_plain_as("late-watcher", room->clock_value());
    expect_same_as_plain({"late-watcher", "late-player"});
}

TEST_F(NetworkGame, ADesyncEndsTheGameOnEverySideWithOneMessage) {
    start_server();
    const auto room = make_room();
    auto left =
        client("left", {"--join", address(), room->join_code(), "--keys", match, "--share", "0/2"});
    auto right = client(
        "right", {"--join", address(), room->join_code(), "--keys", match, "--share", "1/2"});
    // Once both play, a watcher whose copy of the game is not what it should be.
    raw_socket corrupted(port());
    ASSERT_EQ(corrupted.upgrade(), 101);
    corrupted.send_frame(hello_frame(net::role::watch, room->watch_code()));
    for (int players = 0; players < 3;) {
        const auto frame = corrupted.read_frame(SECONDS_5);
        ASSERT_TRUE(frame) << "the room's status";
        std::string why;
        const auto message = net::decode_server(frame->data(), frame->size(), why);
        ASSERT_TRUE(message) << why;
        if (const auto *count = std::get_if<net::status>(&*message)) {
            players = count->players;
        }
    }
    corrupted.send_frame(net::encode(net::client_message(net::digest{0, 0xBAD})));
    for (auto *side : {left.get(), right.get()}) {
        const auto ended = side->finish();
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(test_support::split_lines(ended.err).size(), 1u) << ended.err;
        EXPECT_NE(ended.err.find("out of step at key 0"), std::string::npos) << ended.err;
    }
    const auto deadline = std::chrono::steady_clock::now() + SECONDS_5;
    while (!room->ended() && std::chrono::steady_clock::now() < deadline) {
        netplay_test::key_within(*room, std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(room->ended());
    EXPECT_NE(room->fault().find("out of step"), std::string::npos) << room->fault();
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
        ASSERT_TRUE(netplay_test::key_within(*room, SECONDS_5)) << "key " << taken;
    }
    link.cut();
    const auto left_end = left->finish();
    const auto right_end = right->finish();
    EXPECT_EQ(left_end.status, 0) << left_end.err;
    EXPECT_EQ(right_end.status, 0) << right_end.err;
    play_plain_as("left", room->clock_value());
    expect_same_as_plain({"left", "right"});
}

// The reason in the error the server sent before closing, if it sent one.
std::optional<net::fault> refusal(raw_socket &socket) {
    while (const auto frame = socket.read_frame(SECONDS_5)) {
        std::string why;
        const auto message = net::decode_server(frame->data(), frame->size(), why);
        if (message && std::holds_alternative<net::error>(*message)) {
            return std::get<net::error>(*message).reason;
        }
    }
    return std::nullopt;
}

TEST_F(NetworkGame, HostileClientsAreClosedAndTheRoomPlaysOn) {
    net::server_settings settings;
    settings.limits.handshake_ms = 400;
    start_server(settings);
    const auto room = make_room();
    const auto other_room = make_room();
    const std::string join = room->join_code();

    struct hostile {
        const char *name;
        std::function<bool(raw_socket &)> closed_as_it_should;
    };
    const std::vector<hostile> cases = {
        {"garbage instead of HTTP",
         [](raw_socket &s) {
             s.send_bytes(std::string("\x16\x03\x01\x02\x00\x01\xff garbage\r\n\r\n", 20));
             return s.closed_within(SECONDS_5);
         }},
        {"a handshake never finished",
         [](raw_socket &s) {
             s.send_bytes("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\n");
             return s.closed_within(SECONDS_5);
         }},
        {"a page from another site",
         [](raw_socket &s) { return s.upgrade("http://elsewhere.example") == 403; }},
        {"a socket at another path", [](raw_socket &s) { return s.upgrade("", "/rooms") == 404; }},
        {"no hello in time",
         [](raw_socket &s) {
             return s.upgrade() == 101 && refusal(s) == net::fault::timeout &&
                    s.closed_within(SECONDS_5);
         }},
        {"a garbage frame",
         [](raw_socket &s) {
             s.upgrade();
             s.send_frame({0xDE, 0xAD, 0xBE, 0xEF});
             return refusal(s) == net::fault::malformed && s.closed_within(SECONDS_5);
         }},
        {"an oversized frame",
         [](raw_socket &s) {
             s.upgrade();
             s.send_frame(std::vector<std::uint8_t>(100000, 3));
             return s.closed_within(SECONDS_5);
         }},
        {"an unknown code",
         [](raw_socket &s) {
             s.upgrade();
             s.send_frame(hello_frame(net::role::join, net::new_code()));
             return refusal(s) == net::fault::wrong_code && s.closed_within(SECONDS_5);
         }},
        {"the watch code to play",
         [&](raw_socket &s) {
             s.upgrade();
             s.send_frame(hello_frame(net::role::join, room->watch_code()));
             return refusal(s) == net::fault::wrong_code && s.closed_within(SECONDS_5);
         }},
        {"another protocol version",
         [&](raw_socket &s) {
             s.upgrade();
             s.send_frame(hello_frame(net::role::join, join, net::PROTOCOL_VERSION + 1));
             return refusal(s) == net::fault::version_mismatch && s.closed_within(SECONDS_5);
         }},
        {"a flood of keys, in a room of its own",
         [&](raw_socket &s) {
             s.upgrade();
             s.send_frame(hello_frame(net::role::join, other_room->join_code()));
             for (int i = 0; i < 2000; ++i) {
                 s.send_frame(net::encode(net::client_message(net::typed_key{' '})));
             }
             return refusal(s) == net::fault::flood && s.closed_within(SECONDS_5);
         }},
    };
    for (const hostile &each : cases) {
        raw_socket socket(port());
        ASSERT_TRUE(socket.connected()) << each.name;
        EXPECT_TRUE(each.closed_as_it_should(socket)) << each.name;
    }
    EXPECT_FALSE(room->ended()) << room->fault();
    EXPECT_FALSE(room->poll()) << "no key reached the room";
    play_the_match_between_two(join);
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

// The HTTP status line of the answer to `request`, sent raw.
int http_status(unsigned short port, const std::string &request) {
    raw_socket socket(port);
    socket.send_bytes(request);
    const auto deadline = std::chrono::steady_clock::now() + SECONDS_5;
    std::string answer;
    while (answer.find("\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        if (const auto frame = socket.read_line(std::chrono::milliseconds(100))) {
            answer += *frame;
        }
    }
    const std::size_t space = answer.find(' ');
    return space == std::string::npos ? 0 : std::atoi(answer.c_str() + space + 1);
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

} // namespace
