// Whole network games on loopback, shared by their tests: a server in this
// process on a free port, headless clients as child processes, the plain
// harness's picture and trace for the same keys and clock value, and the
// hand-made sockets' helpers.
#pragma once

#include "harness/options.h"
#include "net/codes.h"
#include "net/websocket/server.h"
#include "netplay/room_client.h"
#include "raw_socket.h"
#include "room_keys.h"
#include "support/child_process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace netplay_test {

constexpr auto SECONDS_5 = std::chrono::seconds(5);

// A nine-fall match of the trace fixture, as --keys writes it.
std::string nine_fall_match();
// An escaped key script decoded.
std::string decoded(const std::string &escaped);
// The keys a run's trace shows the game taking, as --keys writes them.
std::string keys_taken(const std::string &trace);

class NetworkGame : public ::testing::Test {
  protected:
    test_support::scratch_directory scratch;
    std::unique_ptr<net::server> server;
    std::thread serving;
    const std::string match = nine_fall_match();

    void SetUp() override;
    void TearDown() override;
    void start_server(net::server_settings settings = {});
    unsigned short port() const { return server->port(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }

    // A room made by this test, which stays in it as a player: in no seat,
    // so that two clients can take both, unless told to sit in `seats`.
    std::unique_ptr<netplay::room_client> make_room(std::uint8_t seats = 0);
    // A client of this server's room: to create, `code` is empty; `seats` as
    // its hello asks (a joiner's none takes the first free).
    std::unique_ptr<netplay::room_client> room_client(net::role wanted, const std::string &code,
                                                      std::uint8_t seats = 0);
    std::unique_ptr<test_support::running_child> client(const std::string &name,
                                                        std::vector<std::string> arguments);
    // What the plain harness draws and traces for the same keys and clock value.
    void play_plain(const std::string &keys, std::uint32_t clock);
    // The plain harness's run of the keys client `name` took, after the seat rule.
    void play_plain_as(const std::string &name, std::uint32_t clock);
    void expect_same_as_plain(const std::vector<std::string> &names);
    void play_the_match_between_two(const std::string &join_code);
};

std::vector<std::uint8_t> hello_frame(net::role wanted, const std::string &code,
                                      std::uint16_t protocol = net::PROTOCOL_VERSION,
                                      std::uint64_t token = 0);

// The keys a raw socket reads, in order, until `count` or 5 s without a frame.
std::vector<net::sequenced_key> keys_read(raw_socket &socket, std::size_t count);

// The reason in the error the server sent before closing, if it sent one.
std::optional<net::fault> refusal(raw_socket &socket);

// The HTTP status line of the answer to `request`, sent raw.
int http_status(unsigned short port, const std::string &request, const socket_origin &origin = {});

} // namespace netplay_test
