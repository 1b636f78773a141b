// The room server on several event loops (--threads): rooms made from many
// addresses land on every loop; each room's players and watchers, all taken
// by the first loop, meet on their room's loop and see one order; a token
// comes back to its seat there; an address's rooms are on one loop, under
// one cap; the connection cap is the whole process's; a drain, a
// stop under load and SIGTERM end every loop.
#include "net/room_loops.h"
#include "network_game.h"
#include "server_process.h"

#include <signal.h>

#include <atomic>
#include <set>

namespace {

using namespace netplay_test;

// Handed to net::loop_of as well as to the server, so the tests work out a room's loop with the
// same count the server runs.
constexpr std::size_t LOOPS = 3;
constexpr int ROOMS = 24; // enough that every loop gets rooms of its own

std::vector<std::uint8_t> hello_bytes(net::role wanted, const std::string &code,
                                      std::uint64_t token, std::uint8_t seats) {
    return net::encode(net::client_message(
        net::hello{net::PROTOCOL_VERSION, net::GAME_VERSION, wanted, code, token, seats}));
}

// The server treats addresses separately, so each test takes a group of its own and a number for
// each client: loopback(2, 7) is 127.0.2.7.
std::string loopback(int group, int number) {
    return "127.0." + std::to_string(group) + "." + std::to_string(number);
}

// The socket must be kept for as long as the client should stay connected, which is why tests hold
// on to members they no longer read from.
struct member {
    std::unique_ptr<raw_socket> socket;
    net::welcome welcome;
};

// A client from `from` whose hello was welcomed; nothing if it was refused.
std::optional<member> greeted(unsigned short port, const std::string &from, net::role wanted,
                              const std::string &code, std::uint64_t token = 0,
                              std::uint8_t seats = 0) {
    member made{std::make_unique<raw_socket>(port, socket_origin{from, 0}), {}};
    if (made.socket->upgrade() != 101) {
        return std::nullopt;
    }
    made.socket->send_frame(hello_bytes(wanted, code, token, seats));
    // Other messages may come before the welcome and are passed over. An error or an unreadable
    // message ends the attempt at once; a closed or silent connection ends it when no further
    // frame comes.
    while (const auto frame = made.socket->read_frame(SECONDS_5)) {
        std::string why;
        const auto message = net::decode_server(frame->data(), frame->size(), why);
        if (message && std::holds_alternative<net::welcome>(*message)) {
            made.welcome = std::get<net::welcome>(*message);
            return made;
        }
        if (!message || std::holds_alternative<net::error>(*message)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The room's next keys as this client gets them, status messages passed over.
std::string keys_seen(raw_socket &socket, std::size_t count) {
    // Keys become a string so that two clients' orders can be compared directly, as "mj" against
    // "jm".
    std::string keys;
    for (const net::sequenced_key &each : keys_read(socket, count)) {
        keys += static_cast<char>(each.code);
    }
    return keys;
}

std::vector<std::uint8_t> key_frame(char code) {
    return net::encode(net::client_message(net::typed_key{static_cast<std::uint8_t>(code)}));
}

class ServerThreads : public NetworkGame {
  protected:
    // Sets the thread count last, so a test can change other settings but still runs on LOOPS
    // loops.
    void start(net::server_settings settings = {}) {
        settings.threads = LOOPS;
        start_server(settings);
    }

    struct room {
        member maker, joiner, watcher;
    };
    // Each made from an address of its own, joined and watched from others.
    std::vector<room> full_rooms(int count) {
        // Room i is made with token 100 + i, counting from 1, and lands at index i - 1; the test
        // of returning tokens relies on this. After a failure the list is short, so callers check
        // its size before using it.
        std::vector<room> rooms;
        for (int i = 1; i <= count; ++i) {
            auto maker =
                greeted(port(), loopback(2, i), net::role::create, "", 100 + i, net::SEAT_1);
            if (!maker) {
                ADD_FAILURE() << "room " << i << " was not made";
                break;
            }
            auto joiner =
                greeted(port(), loopback(3, i), net::role::join, maker->welcome.join_code);
            auto watcher =
                greeted(port(), loopback(4, i), net::role::watch, maker->welcome.watch_code);
            if (!joiner || !watcher) {
                ADD_FAILURE() << "room " << i << " was not joined and watched";
                break;
            }
            rooms.push_back({std::move(*maker), std::move(*joiner), std::move(*watcher)});
        }
        return rooms;
    }
};

// The two players' keys race on separate sockets, so either order is right. What must hold is that
// the maker, the joiner and the watcher all read the same one. All rooms get their keys before any
// is read, which keeps them active side by side.
TEST_F(ServerThreads, RoomsOfEveryLoopHoldTheirPlayersAndWatchersInOneOrder) {
    start();
    std::vector<room> rooms = full_rooms(ROOMS);
    ASSERT_EQ(rooms.size(), static_cast<std::size_t>(ROOMS));
    std::set<std::size_t> loops;
    for (room &each : rooms) {
        // The loop is worked out from the code alone, so any client's code is enough to find its
        // room's loop.
        const std::size_t loop = net::loop_of(each.maker.welcome.join_code, LOOPS);
        EXPECT_EQ(net::loop_of(each.maker.welcome.watch_code, LOOPS), loop)
            << "both codes of a room name its loop";
        loops.insert(loop);
        EXPECT_EQ(each.joiner.welcome.seats, net::SEAT_2);
        each.maker.socket->send_frame(key_frame('m'));
        each.joiner.socket->send_frame(key_frame('j'));
    }
    EXPECT_EQ(loops.size(), LOOPS) << "rooms on every loop";
    for (room &each : rooms) {
        const std::string order = keys_seen(*each.maker.socket, 2);
        EXPECT_TRUE(order == "mj" || order == "jm") << order;
        EXPECT_EQ(keys_seen(*each.joiner.socket, 2), order);
        EXPECT_EQ(keys_seen(*each.watcher.socket, 2), order);
    }
}

TEST_F(ServerThreads, ATokenComesBackToItsSeatAndItsKeys) {
    start();
    std::vector<room> rooms = full_rooms(LOOPS * 2);
    ASSERT_EQ(rooms.size(), LOOPS * 2);
    for (room &each : rooms) {
        const std::string code = each.maker.welcome.join_code;
        each.maker.socket->send_frame(key_frame('a'));
        each.maker.socket->send_frame(key_frame('b'));
        // Reading both keys at the joiner proves the server has them before the maker's socket is
        // dropped.
        ASSERT_EQ(keys_seen(*each.joiner.socket, 2), "ab");
        each.maker.socket.reset();
        // Rebuilds the token from the room's place in the list: index 0 gives 101, as full_rooms
        // gave it.
        const std::uint64_t token = 100 + static_cast<std::uint64_t>(&each - rooms.data()) + 1;
        // The maker returns as a joiner and from another address, so only the token can give it
        // seat 1 back.
        auto back = greeted(port(), loopback(5, 1), net::role::join, code, token);
        ASSERT_TRUE(back) << "the maker came back";
        EXPECT_EQ(back->welcome.seats, net::SEAT_1);
        EXPECT_EQ(back->welcome.your_keys, 2u);
        // The earlier "ab" arrives inside the welcome's log, so the new socket's next key is the
        // joiner's 'c' and not a repeat.
        EXPECT_EQ(back->welcome.log.size(), 2u);
        each.joiner.socket->send_frame(key_frame('c'));
        EXPECT_EQ(keys_seen(*back->socket, 1), "c");
    }
}

// Seven rooms are asked for and five are made. The members are kept so that their rooms stay in
// use and go on counting. Were the address's rooms spread over the loops, a cap counted loop by
// loop could let all seven through.
TEST_F(ServerThreads, AnAddresssRoomsAndTheirCapAreOnItsOneLoop) {
    net::server_settings settings;
    settings.limits.rooms_per_address = 5;
    start(settings);
    std::vector<member> made;
    std::set<std::size_t> loops;
    for (int i = 0; i < 7; ++i) {
        if (auto one = greeted(port(), loopback(6, 1), net::role::create, "")) {
            loops.insert(net::loop_of(one->welcome.join_code, LOOPS));
            made.push_back(std::move(*one));
        }
    }
    EXPECT_EQ(made.size(), 5u);
    EXPECT_EQ(loops.size(), 1u);
}

TEST_F(ServerThreads, TheConnectionCapIsEachLoopsShareOfTheWholeProcesss) {
    net::server_settings settings;
    settings.connections = 4; // twelve in all
    start(settings);
    std::vector<std::unique_ptr<raw_socket>> held;
    // Four for each of three loops makes twelve. These clients send no hello, so no room decides
    // their loop, and still all twelve must be let in before the thirteenth is closed.
    for (int i = 1; i <= 12; ++i) {
        held.push_back(std::make_unique<raw_socket>(port(), socket_origin{loopback(7, i), 0}));
        ASSERT_EQ(held.back()->upgrade(), 101) << "connection " << i;
    }
    raw_socket one_more(port(), socket_origin{loopback(7, 100), 0});
    EXPECT_TRUE(one_more.closed_within(SECONDS_5));
}

TEST_F(ServerThreads, ADrainTellsTheRoomsOfEveryLoopAndEndsRun) {
    start();
    std::vector<room> rooms = full_rooms(ROOMS / 2);
    ASSERT_EQ(rooms.size(), static_cast<std::size_t>(ROOMS / 2));
    server->drain();
    for (room &each : rooms) {
        // Only the watchers are read: a refusal reaching them shows that the drain goes beyond the
        // players.
        EXPECT_EQ(refusal(*each.watcher.socket), net::fault::server_full);
    }
    // The join returns only when the serving thread has ended, and the server is destroyed after
    // it so that no loop still uses it.
    serving.join();
    server.reset();
}

TEST_F(ServerThreads, AStopWhileEveryLoopIsBusyEndsRun) {
    net::server_settings settings;
    // Each maker sends at most 2000 keys, far below this burst, so the load lasts until the stop.
    settings.limits.key_burst = 100000; // typing as fast as it can, never a flood
    start(settings);
    std::vector<room> rooms = full_rooms(ROOMS / 2);
    ASSERT_EQ(rooms.size(), static_cast<std::size_t>(ROOMS / 2));
    std::atomic<bool> typing{true};
    std::thread typist([&rooms, &typing] {
        for (int round = 0; round < 2000 && typing; ++round) {
            for (room &each : rooms) {
                each.maker.socket->send_frame(key_frame('k'));
            }
        }
    });
    // Gives the typist time to have keys under way before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server->stop();
    serving.join();
    server.reset();
    // Typing is called off only after the server has gone, so the stop meets clients that are
    // still sending. The typist uses `rooms` by reference and must be joined before they are
    // destroyed.
    typing = false;
    typist.join();
}

// The same drain through the real program: every maker, each from its own address, must be told,
// and then the process must exit with 0. If it outlasts the ten seconds it is killed and the
// status is -1.
TEST_F(ServerThreads, SigtermDrainsTheServerProgramsLoops) {
    server_process served(scratch.path(), {"--threads", std::to_string(LOOPS)});
    ASSERT_NE(served.port, 0) << served.child->output();
    std::vector<member> players;
    for (int i = 1; i <= ROOMS / 2; ++i) {
        auto one = greeted(served.port, loopback(8, i), net::role::create, "");
        ASSERT_TRUE(one);
        players.push_back(std::move(*one));
    }
    kill(served.child->pid(), SIGTERM);
    for (member &each : players) {
        EXPECT_EQ(refusal(*each.socket), net::fault::server_full);
    }
    const auto ended = served.child->finish(std::chrono::seconds(10));
    EXPECT_EQ(ended.status, 0) << ended.err;
}

} // namespace
