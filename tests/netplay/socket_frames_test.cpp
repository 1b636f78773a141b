// The server's own WebSocket frames on a real socket: a client's frames
// checked as they come, frames queued behind a slow write arriving whole and
// in order, a reader too slow dropped at its byte cap while the room goes on,
// quiet sockets pinged and closed by the one sweeping timer, a close that
// cannot be written bounded by it too, and a stop with writes still out.
#include "network_game.h"

namespace {

using namespace netplay_test;
using clock_type = std::chrono::steady_clock;

constexpr long IDLE_MS = 600;
constexpr std::size_t QUEUE_CAP = 8192;
constexpr std::size_t BURST = 6000; // keys typed: 54 KB of frames, far past a slow reader's room
constexpr std::size_t PACE = 200;   // of them typed at once

// A client's frame written by hand: `first` is its first byte, FIN and opcode.
std::string client_frame(std::uint8_t first, const std::vector<std::uint8_t> &payload,
                         bool masked = true) {
    std::string frame{static_cast<char>(first),
                      static_cast<char>((masked ? 0x80 : 0) | payload.size())};
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    if (masked) {
        frame.append(mask, 4);
    }
    for (std::size_t i = 0; i < payload.size(); ++i) {
        frame.push_back(static_cast<char>(payload[i] ^ (masked ? mask[i % 4] : 0)));
    }
    return frame;
}

// The close code of the server's next close frame, skipping what comes before it.
int close_code(raw_socket &socket) {
    while (const auto frame = socket.read_any_frame(SECONDS_5)) {
        if (frame->opcode == 0x8) {
            return frame->payload.size() >= 2 ? frame->payload[0] << 8 | frame->payload[1] : 0;
        }
    }
    return 0;
}

bool welcomed(raw_socket &socket) {
    while (const auto frame = socket.read_frame(SECONDS_5)) {
        std::string why;
        const auto message = net::decode_server(frame->data(), frame->size(), why);
        if (message && std::holds_alternative<net::welcome>(*message)) {
            return true;
        }
    }
    return false;
}

// Upgrades the socket and joins the room of `code` as its watcher.
bool watching(raw_socket &socket, const std::string &code) {
    if (socket.upgrade() != 101) {
        return false;
    }
    socket.send_frame(hello_frame(net::role::watch, code));
    return welcomed(socket);
}

std::uint8_t code_of(std::size_t i) { return static_cast<std::uint8_t>('a' + i % 26); }

bool in_typing_order(const std::vector<net::sequenced_key> &keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].position != i || keys[i].code != code_of(i)) {
            return false;
        }
    }
    return true;
}

class SocketFrames : public NetworkGame {
  protected:
    void SetUp() override { start_with_queue_cap(QUEUE_CAP); }

    void start_with_queue_cap(std::size_t queue_cap) {
        NetworkGame::SetUp();
        net::server_settings settings;
        settings.idle_ms = IDLE_MS;
        settings.queue_cap = queue_cap;
        settings.send_buffer = 4096; // writes back up soon, so that frames queue behind them
        settings.limits.key_burst = BURST;
        settings.limits.keys_per_second = 1;
        start_server(settings);
    }
};

// How much the kernel's buffers take before frames queue in the server depends
// on how its writes coalesce there (up to some 10 KB here, far less for many
// small writes); a queue four times the cap holds what is typed past that however
// they do, so a close always waits behind frames.
class SocketFramesRoomyQueue : public SocketFrames {
  protected:
    void SetUp() override { start_with_queue_cap(4 * QUEUE_CAP); }
};

TEST_F(SocketFrames, EachClientFrameIsAnsweredAsTheRulesSay) {
    const std::vector<std::uint8_t> hello = hello_frame(net::role::create, "");
    const std::vector<std::uint8_t> first_part(hello.begin(), hello.begin() + 5);
    const std::vector<std::uint8_t> rest(hello.begin() + 5, hello.end());
    struct row {
        const char *name;
        std::string bytes;
        std::function<bool(raw_socket &)> answered;
    };
    const auto closed_with = [](int code) {
        return
            [code](raw_socket &s) { return close_code(s) == code && s.closed_within(SECONDS_5); };
    };
    const std::vector<row> rows = {
        {"an unmasked frame", client_frame(0x82, hello, false), closed_with(1002)},
        {"a reserved bit", client_frame(0xF2, hello), closed_with(1002)},
        {"an unknown opcode", client_frame(0x87, hello), closed_with(1002)},
        {"a fragmented ping", client_frame(0x09, {}), closed_with(1002)},
        {"a continuation of nothing", client_frame(0x80, hello), closed_with(1002)},
        {"a message over the cap in fragments",
         client_frame(0x02, std::vector<std::uint8_t>(40, 1)) +
             client_frame(0x80, std::vector<std::uint8_t>(40, 1)),
         closed_with(1009)},
        {"a close", client_frame(0x88, {0x03, 0xE8}), closed_with(1000)},
        {"a ping", client_frame(0x89, {'h', 'i'}),
         [](raw_socket &s) {
             const auto pong = s.read_any_frame(SECONDS_5);
             return pong && pong->opcode == 0xA &&
                    pong->payload == std::vector<std::uint8_t>{'h', 'i'};
         }},
        {"a hello in two fragments with a ping between",
         client_frame(0x02, first_part) + client_frame(0x89, {}) + client_frame(0x80, rest),
         [](raw_socket &s) { return welcomed(s); }},
    };
    for (const row &each : rows) {
        SCOPED_TRACE(each.name);
        raw_socket s(port());
        ASSERT_EQ(s.upgrade(), 101);
        s.send_bytes(each.bytes);
        EXPECT_TRUE(each.answered(s));
    }
    // What a client sends right behind its request, before the answer, is read too.
    raw_socket early(port());
    ASSERT_EQ(early.upgrade("", "/ws", "", "", client_frame(0x82, hello)), 101);
    EXPECT_TRUE(welcomed(early));
}

// Keys typed at once to a watcher that reads nothing for a while: its frames
// pile up behind a write the kernel cannot take, go out together, and
// arrive whole and in the log's order.
TEST_F(SocketFrames, FramesQueuedBehindAWriteArriveWholeAndInOrder) {
    const auto player = make_room(net::SEAT_1);
    raw_socket watcher(port(), {"127.0.0.2", 2048});
    ASSERT_TRUE(watching(watcher, player->watch_code()));
    // Within the queue's cap alone (the kernel's buffers hold few frames this small).
    const std::size_t count = QUEUE_CAP / 10;
    for (std::size_t i = 0; i < count; ++i) {
        player->type(code_of(i));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::vector<net::sequenced_key> keys = keys_read(watcher, count);
    EXPECT_EQ(keys.size(), count);
    EXPECT_TRUE(in_typing_order(keys));
}

TEST_F(SocketFrames, AReaderTooSlowIsDroppedAtItsByteCapAndTheRoomMissesNothing) {
    const auto player = make_room(net::SEAT_1);
    raw_socket slow(port(), {"127.0.0.3", 1});
    ASSERT_TRUE(watching(slow, player->watch_code()));
    const auto watcher = room_client(net::role::watch, player->watch_code());
    std::string why;
    ASSERT_TRUE(watcher->wait_welcome(SECONDS_5, why)) << why;
    // Typed PACE keys at a time, each time once the watcher has them: a reader
    // that keeps up never holds more than PACE keys, the slow one holds them all.
    std::vector<net::sequenced_key> seen;
    const auto deadline = clock_type::now() + std::chrono::seconds(20);
    for (std::size_t typed = 0; typed < BURST && clock_type::now() < deadline;) {
        for (std::size_t i = 0; i < PACE; ++i, ++typed) {
            player->type(code_of(typed));
        }
        while (seen.size() < typed && clock_type::now() < deadline) {
            if (const auto key = watcher->poll()) {
                seen.push_back(*key);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    EXPECT_EQ(seen.size(), BURST);
    EXPECT_TRUE(in_typing_order(seen));
    EXPECT_TRUE(watcher->fault().empty()) << watcher->fault();
    EXPECT_TRUE(slow.closed_within(SECONDS_5));
}

// A client that closes and then stops reading, with frames still queued for
// it: the server's answer cannot go out, and the socket ends after the idle
// time rather than waiting for the close to be written.
TEST_F(SocketFramesRoomyQueue, AClosingSocketThatStopsReadingEndsWithinTheIdleTime) {
    const auto player = make_room(net::SEAT_1);
    raw_socket stalled(port(), {"127.0.0.6", 1});
    ASSERT_TRUE(watching(stalled, player->watch_code()));
    const std::size_t count = 2 * QUEUE_CAP / 12; // past the kernel's buffers, within the cap
    for (std::size_t i = 0; i < count; ++i) {
        player->type(code_of(i));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stalled.send_frame({0x03, 0xE8}, 0x8);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * IDLE_MS));
    EXPECT_EQ(close_code(stalled), 0) << "the close was written after all";
    EXPECT_TRUE(stalled.closed_within(SECONDS_5));
}

TEST_F(SocketFrames, AQuietSocketIsPingedThenClosedAndOneThatAnswersStays) {
    const auto player = make_room(net::SEAT_1);
    raw_socket quiet(port(), {"127.0.0.4", 0});
    raw_socket answering(port(), {"127.0.0.5", 0});
    for (raw_socket *each : {&quiet, &answering}) {
        ASSERT_TRUE(watching(*each, player->watch_code()));
    }
    const auto start = clock_type::now();
    int pongs = 0;
    // The answering socket answers each ping, for three idle times.
    while (clock_type::now() < start + std::chrono::milliseconds(3 * IDLE_MS)) {
        const auto frame = answering.read_any_frame(std::chrono::milliseconds(50));
        if (frame && frame->opcode == 0x9) {
            answering.send_frame(frame->payload, 0xA);
            ++pongs;
        }
        ASSERT_FALSE(frame && frame->opcode == 0x8) << "an answering socket was closed";
    }
    EXPECT_GE(pongs, 2);
    // The quiet one was pinged, then closed once a whole idle time had passed.
    bool pinged = false;
    while (const auto frame = quiet.read_any_frame(std::chrono::milliseconds(100))) {
        pinged = pinged || frame->opcode == 0x9;
    }
    EXPECT_TRUE(pinged);
    EXPECT_TRUE(quiet.closed_within(SECONDS_5));
    EXPECT_FALSE(player->ended()) << "a client that answers pings stays: " << player->fault();
}

// A stop while watchers that read nothing hold writes out: run ends, and the
// server goes with every socket still open. The sessions end with the event
// loop, after it stopped, and give back what they hold as they go.
TEST_F(SocketFrames, AStopWithWritesStillOutEndsRunAndTheServerGoesWithItsSockets) {
    const auto player = make_room(net::SEAT_1);
    std::vector<std::unique_ptr<raw_socket>> stalled;
    for (int i = 1; i <= 4; ++i) {
        stalled.push_back(
            std::make_unique<raw_socket>(port(), socket_origin{"127.0.1." + std::to_string(i), 1}));
        ASSERT_TRUE(watching(*stalled.back(), player->watch_code()));
    }
    const std::size_t count = QUEUE_CAP / 12; // queued, within the cap, past the kernel's buffers
    for (std::size_t i = 0; i < count; ++i) {
        player->type(code_of(i));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server->stop();
    serving.join();
    server.reset();
    for (const auto &each : stalled) {
        EXPECT_TRUE(each->closed_within(SECONDS_5));
    }
}

} // namespace
