// The network games' fixture and helpers.
#include "network_game.h"

#include "netplay/socket_link.h"

#include <cstdio>
#include <sstream>

namespace netplay_test {

using test_support::read_whole_file;

// Scans the tab-separated fixture for the row whose first cell is exactly long-match-02; the tab
// in the prefix keeps a longer name such as long-match-020 from matching. With no such row the
// result is empty, which SetUp turns into a failure.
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
            // The key script is the fourth cell; at() throws if the row is shorter, rather than
            // reading past the end.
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

// Rebuilds a key script from the trace's getch lines, skipping the others, so that the result can
// go to --keys again or through decoded() to be counted.
std::string keys_taken(const std::string &trace) {
    std::string keys;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("getch ", 0) == 0) {
            char escaped[8];
            // The number starts after the six characters of "getch ": "getch 13" gives \x0d.
            // Values up to 255 take four characters and the terminator, which the buffer holds.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", std::stoi(line.substr(6)));
            keys += escaped;
        }
    }
    return keys;
}

void NetworkGame::SetUp() {
    // A fatal failure in SetUp keeps the test body from running, so no game is compared over an
    // empty script.
    ASSERT_FALSE(match.empty());
    std::filesystem::copy_file(test_support::repository_rules(), scratch.path() / "rules.txt");
}

// Runs after a failed assertion too. The server is stopped before the join, which waits for run()
// to return; a thread still joinable when destroyed would end the whole test program.
void NetworkGame::TearDown() {
    if (server) {
        server->stop();
        serving.join();
    }
}

void NetworkGame::start_server(net::server_settings settings) {
    settings.bind = "127.0.0.1";
    // Port 0 lets the system pick a free one, so port() and address() mean something only after
    // this call.
    settings.port = 0;
    server = std::make_unique<net::server>(settings);
    serving = std::thread([this] { server->run(); });
}

std::unique_ptr<netplay::room_client>
NetworkGame::room_client(net::role wanted, const std::string &code, std::uint8_t seats) {
    return std::make_unique<netplay::room_client>(
        wanted, code,
        [this](netplay::link_events &events) {
            // The port is read when a link is made, through the captured fixture, which must
            // therefore outlive the client.
            return std::make_unique<netplay::socket_link>("127.0.0.1", port(), events);
        },
        netplay::reconnect_policy{0}, seats);
}

std::unique_ptr<netplay::room_client> NetworkGame::make_room(std::uint8_t seats) {
    auto room = room_client(net::role::create, "", seats);
    std::string why;
    // ASSERT needs a void function, so a missing welcome is only recorded and the room is returned
    // anyway.
    EXPECT_TRUE(room->wait_welcome(SECONDS_5, why)) << why;
    return room;
}

std::unique_ptr<test_support::running_child>
NetworkGame::client(const std::string &name, std::vector<std::string> arguments) {
    // The name becomes the stem of the output files, so clients of one test need different names,
    // and "plain" belongs to play_plain.
    arguments.insert(arguments.end(), {"--screenshot", name + ".png", "--trace", name + ".trace"});
    return std::make_unique<test_support::running_child>(test_support::headless_command(arguments),
                                                         scratch.path(), name);
}

void NetworkGame::play_plain(const std::string &keys, std::uint32_t clock) {
    const auto plain =
        test_support::run_headless_binary({"--keys", keys, "--time", std::to_string(clock),
                                           "--screenshot", "plain.png", "--trace", "plain.trace"},
                                          scratch.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
}

// Call it once that client has finished, so that its trace is complete.
void NetworkGame::play_plain_as(const std::string &name, std::uint32_t clock) {
    play_plain(keys_taken(read_whole_file(scratch.path() / (name + ".trace"))), clock);
}

void NetworkGame::expect_same_as_plain(const std::vector<std::string> &names) {
    const std::string picture = read_whole_file(scratch.path() / "plain.png");
    const std::string trace = read_whole_file(scratch.path() / "plain.trace");
    ASSERT_FALSE(picture.empty());
    for (const std::string &name : names) {
        // Comparing inside EXPECT_TRUE prints just the client's name on a mismatch, not two whole
        // files.
        EXPECT_TRUE(read_whole_file(scratch.path() / (name + ".png")) == picture) << name;
        EXPECT_TRUE(read_whole_file(scratch.path() / (name + ".trace")) == trace) << name;
    }
}

void NetworkGame::play_the_match_between_two(const std::string &join_code) {
    auto left = client("left", {"--join", address(), join_code, "--keys", match, "--share", "0/2"});
    auto right =
        client("right", {"--join", address(), join_code, "--keys", match, "--share", "1/2"});
    // Both clients are started before either is waited for, since they share one match.
    const auto left_end = left->finish();
    const auto right_end = right->finish();
    EXPECT_EQ(left_end.status, 0) << left_end.err;
    EXPECT_EQ(right_end.status, 0) << right_end.err;
}

std::vector<std::uint8_t> hello_frame(net::role wanted, const std::string &code,
                                      std::uint16_t protocol, std::uint64_t token) {
    return net::encode(
        net::client_message(net::hello{protocol, net::GAME_VERSION, wanted, code, token}));
}

std::vector<net::sequenced_key> keys_read(raw_socket &socket, std::size_t count) {
    std::vector<net::sequenced_key> keys;
    // Other messages are skipped, yet each frame renews the five seconds; callers must check the
    // size, which may be below count.
    while (keys.size() < count) {
        const auto frame = socket.read_frame(SECONDS_5);
        if (!frame) {
            break;
        }
        std::string why;
        const auto message = net::decode_server(frame->data(), frame->size(), why);
        if (message && std::holds_alternative<net::sequenced_key>(*message)) {
            keys.push_back(std::get<net::sequenced_key>(*message));
        }
    }
    return keys;
}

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

int http_status(unsigned short port, const std::string &request, const socket_origin &origin) {
    raw_socket socket(port, origin);
    socket.send_bytes(request);
    const auto deadline = std::chrono::steady_clock::now() + SECONDS_5;
    std::string answer;
    // The answer may come in pieces, so they are joined until the first line ends or the deadline
    // passes.
    while (answer.find("\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        if (const auto frame = socket.read_line(std::chrono::milliseconds(100))) {
            answer += *frame;
        }
    }
    const std::size_t space = answer.find(' ');
    // For "HTTP/1.1 404 Not Found" the first space is at 8 and atoi reads 404, stopping at the
    // next space; an answer without a space gives 0.
    return space == std::string::npos ? 0 : std::atoi(answer.c_str() + space + 1);
}

} // namespace netplay_test
