// The sequencer without sockets: an outbox that keeps what was sent and
// closed, and clients that say hello, type, report digests and leave.
#include "net/codes.h"
#include "net/sequencer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct kept_outbox final : net::outbox {
    std::map<net::client_id, std::vector<net::server_message>> sent;
    std::vector<net::client_id> closed;
    void send(net::client_id client, net::bytes message) override {
        std::string why;
        auto decoded = net::decode_server(message.data(), message.size(), why);
        ASSERT_TRUE(decoded) << why;
        sent[client].push_back(std::move(*decoded));
    }
    void close(net::client_id client) override { closed.push_back(client); }
    bool was_closed(net::client_id client) const {
        return std::find(closed.begin(), closed.end(), client) != closed.end();
    }
    template <typename Message>
    std::vector<Message> all(net::client_id client) {
        std::vector<Message> found;
        for (const auto &each : sent[client]) {
            if (const auto *message = std::get_if<Message>(&each)) {
                found.push_back(*message);
            }
        }
        return found;
    }
};

class Sequencer : public ::testing::Test {
  protected:
    kept_outbox out;
    net::sequencer_limits limits;
    std::unique_ptr<net::sequencer> key_sequencer;
    long now = 1000;

    void SetUp() override { make(); }
    void make() {
        key_sequencer = std::make_unique<net::sequencer>(out, limits, [] { return 1234567u; });
    }
    void say(net::client_id client, const net::client_message &message) {
        const net::bytes wire = net::encode(message);
        key_sequencer->received(client, wire.data(), wire.size(), now);
    }
    void arrive(net::client_id client, net::role wanted, const std::string &code = "",
                std::uint64_t token = 0) {
        key_sequencer->connected(client, now);
        say(client, net::hello{net::PROTOCOL_VERSION, net::GAME_VERSION, wanted, code,
                               token != 0 ? token : 1000 + client});
    }
    // A room made by client 1, joined by client 2 and watched by client 3.
    net::welcome full_room() {
        arrive(1, net::role::create);
        const net::welcome made = out.all<net::welcome>(1).at(0);
        arrive(2, net::role::join, made.join_code);
        arrive(3, net::role::watch, made.watch_code);
        return made;
    }
    std::string keys_seen(net::client_id client) {
        std::string keys;
        for (const auto &key : out.all<net::sequenced_key>(client)) {
            EXPECT_EQ(key.position, keys.size());
            keys.push_back(static_cast<char>(key.code));
        }
        return keys;
    }
    net::fault last_fault(net::client_id client) {
        const auto faults = out.all<net::error>(client);
        return faults.empty() ? net::fault{} : faults.back().reason;
    }
};

TEST_F(Sequencer, EveryClientGetsEveryKeyInOneOrder) {
    const net::welcome made = full_room();
    EXPECT_EQ(made.clock_value, 1234567u);
    EXPECT_TRUE(net::well_formed_code(made.join_code));
    EXPECT_TRUE(net::well_formed_code(made.watch_code));
    EXPECT_NE(made.join_code, made.watch_code);
    say(1, net::typed_key{'a'});
    say(2, net::typed_key{'b'});
    say(1, net::typed_key{13});
    for (const net::client_id client : {1, 2, 3}) {
        EXPECT_EQ(keys_seen(client), "ab\r") << client;
    }
    EXPECT_EQ(out.all<net::welcome>(3).at(0).join_code, "")
        << "a watcher never learns the join code";
    EXPECT_EQ(out.all<net::status>(1).back().players, 2);
    EXPECT_EQ(out.all<net::status>(1).back().watchers, 1);
    EXPECT_TRUE(out.closed.empty());
}

TEST_F(Sequencer, ALateJoinerGetsTheWholeLogAndTheClockValue) {
    const net::welcome made = full_room();
    for (const char key : std::string("hello\r")) {
        say(1, net::typed_key{static_cast<std::uint8_t>(key)});
    }
    arrive(4, net::role::watch, made.watch_code);
    const net::welcome late = out.all<net::welcome>(4).at(0);
    EXPECT_EQ(std::string(late.log.begin(), late.log.end()), "hello\r");
    EXPECT_EQ(late.clock_value, made.clock_value);
}

TEST_F(Sequencer, APlayerWhoComesBackLearnsHowManyOfItsKeysTheRoomHas) {
    const net::welcome made = full_room();
    arrive(4, net::role::join, made.join_code, 0xABCDEF);
    say(4, net::typed_key{'a'});
    say(1, net::typed_key{'b'});
    say(4, net::typed_key{'c'});
    key_sequencer->disconnected(4);
    arrive(5, net::role::join, made.join_code, 0xABCDEF);
    EXPECT_EQ(out.all<net::welcome>(5).at(0).your_keys, 2u);
    arrive(6, net::role::join, made.join_code, 0x123456);
    EXPECT_EQ(out.all<net::welcome>(6).at(0).your_keys, 0u);
    arrive(7, net::role::watch, made.watch_code, 0xABCDEF);
    EXPECT_EQ(out.all<net::welcome>(7).at(0).your_keys, 0u) << "a watcher types nothing";
}

TEST_F(Sequencer, ABadClientIsClosedAndTheRoomGoesOn) {
    const net::welcome made = full_room();
    say(1, net::typed_key{'x'});
    struct bad {
        const char *name;
        std::function<void(net::client_id)> act;
        net::fault reason;
    };
    const std::vector<bad> cases = {
        {"wrong join code", [&](net::client_id c) { arrive(c, net::role::join, made.watch_code); },
         net::fault::wrong_code},
        {"unknown code", [&](net::client_id c) { arrive(c, net::role::watch, net::new_code()); },
         net::fault::wrong_code},
        {"old protocol",
         [&](net::client_id c) {
             key_sequencer->connected(c, now);
             say(c, net::hello{net::PROTOCOL_VERSION + 1, net::GAME_VERSION, net::role::join,
                               made.join_code});
         },
         net::fault::version_mismatch},
        {"other game version",
         [&](net::client_id c) {
             key_sequencer->connected(c, now);
             say(c, net::hello{net::PROTOCOL_VERSION, net::GAME_VERSION + 1, net::role::join,
                               made.join_code});
         },
         net::fault::version_mismatch},
        {"garbage",
         [&](net::client_id c) {
             key_sequencer->connected(c, now);
             const std::uint8_t junk[] = {0xDE, 0xAD, 0xBE, 0xEF};
             key_sequencer->received(c, junk, sizeof junk, now);
         },
         net::fault::malformed},
        {"oversized",
         [&](net::client_id c) {
             arrive(c, net::role::join, made.join_code);
             const net::bytes big(net::CLIENT_MESSAGE_CAP * 4, 3);
             key_sequencer->received(c, big.data(), big.size(), now);
         },
         net::fault::too_large},
        {"key before hello",
         [&](net::client_id c) {
             key_sequencer->connected(c, now);
             say(c, net::typed_key{'y'});
         },
         net::fault::malformed},
        {"second hello",
         [&](net::client_id c) {
             arrive(c, net::role::join, made.join_code);
             say(c, net::hello{net::PROTOCOL_VERSION, net::GAME_VERSION, net::role::create, ""});
         },
         net::fault::malformed},
        {"watcher typing",
         [&](net::client_id c) {
             arrive(c, net::role::watch, made.watch_code);
             say(c, net::typed_key{'y'});
         },
         net::fault::not_a_player},
        {"digest ahead of the log",
         [&](net::client_id c) {
             arrive(c, net::role::watch, made.watch_code);
             say(c, net::digest{5, 1});
         },
         net::fault::malformed},
        {"flood",
         [&](net::client_id c) {
             arrive(c, net::role::join, made.join_code);
             for (int i = 0; i < static_cast<int>(limits.key_burst) + 2; ++i) {
                 say(c, net::typed_key{0});
             }
         },
         net::fault::flood},
    };
    net::client_id next = 100;
    for (const auto &each : cases) {
        const net::client_id client = next++;
        const std::size_t log_before = keys_seen(3).size();
        const std::size_t faults_before = out.all<net::error>(1).size();
        each.act(client);
        EXPECT_TRUE(out.was_closed(client)) << each.name;
        EXPECT_EQ(last_fault(client), each.reason) << each.name;
        const auto counts = out.all<net::status>(1);
        EXPECT_TRUE(counts.empty() || counts.back().players == 2)
            << each.name << ": not in the room";
        if (each.reason != net::fault::flood) {
            EXPECT_EQ(keys_seen(3).size(), log_before) << each.name;
        }
        EXPECT_EQ(out.all<net::error>(1).size(), faults_before) << each.name;
    }
    EXPECT_FALSE(out.was_closed(1));
    EXPECT_FALSE(out.was_closed(2));
    EXPECT_FALSE(out.was_closed(3));
    EXPECT_EQ(out.all<net::status>(1).back().players, 2u);
}

TEST_F(Sequencer, TypingAtAPersonsPaceIsNeverAFlood) {
    const net::welcome made = full_room();
    for (int i = 0; i < 2000; ++i) {
        now += 50; // 20 keys a second, for 100 s
        say(2, net::typed_key{static_cast<std::uint8_t>(i)});
    }
    EXPECT_FALSE(out.was_closed(2));
    EXPECT_EQ(keys_seen(3).size(), 2000u);
}

TEST_F(Sequencer, ADesyncEndsTheRoomForEveryone) {
    full_room();
    say(1, net::typed_key{'a'});
    say(1, net::digest{0, 77});
    say(2, net::digest{0, 77});
    say(3, net::digest{0, 77});
    say(1, net::digest{1, 88});
    say(2, net::digest{1, 88});
    EXPECT_TRUE(out.closed.empty());
    say(3, net::digest{1, 89});
    for (const net::client_id client : {1, 2, 3}) {
        EXPECT_TRUE(out.was_closed(client)) << client;
        EXPECT_EQ(last_fault(client), net::fault::desync) << client;
        EXPECT_NE(out.all<net::error>(client).back().text.find("key 1"), std::string::npos);
    }
    EXPECT_EQ(key_sequencer->room_count(), 0u);
}

TEST_F(Sequencer, DigestsGoForwardOnly) {
    full_room();
    say(1, net::typed_key{'a'});
    say(2, net::digest{1, 5});
    say(2, net::digest{0, 5});
    EXPECT_TRUE(out.was_closed(2));
    EXPECT_EQ(last_fault(2), net::fault::malformed);
}

TEST_F(Sequencer, AnUnfinishedHandshakeIsClosedAfterItsTime) {
    key_sequencer->connected(7, now);
    key_sequencer->expire(now + limits.handshake_ms - 1);
    EXPECT_FALSE(out.was_closed(7));
    key_sequencer->expire(now + limits.handshake_ms);
    EXPECT_TRUE(out.was_closed(7));
    EXPECT_EQ(last_fault(7), net::fault::timeout);
    EXPECT_EQ(key_sequencer->client_count(), 0u);
}

TEST_F(Sequencer, AnEmptyRoomWaitsForAReconnectThenGoes) {
    const net::welcome made = full_room();
    say(1, net::typed_key{'q'});
    for (const net::client_id client : {1, 2, 3}) {
        key_sequencer->disconnected(client);
    }
    key_sequencer->expire(now);
    EXPECT_EQ(key_sequencer->room_count(), 1u);
    arrive(8, net::role::join, made.join_code);
    EXPECT_EQ(out.all<net::welcome>(8).at(0).log, net::bytes{'q'});
    key_sequencer->disconnected(8);
    key_sequencer->expire(now + 1);
    key_sequencer->expire(now + 1 + limits.empty_room_ms);
    EXPECT_EQ(key_sequencer->room_count(), 0u);
    arrive(9, net::role::join, made.join_code);
    EXPECT_EQ(last_fault(9), net::fault::wrong_code);
}

TEST_F(Sequencer, RoomsAndSeatsHaveCaps) {
    limits.rooms = 2;
    make();
    arrive(1, net::role::create);
    arrive(2, net::role::create);
    arrive(3, net::role::create);
    EXPECT_EQ(last_fault(3), net::fault::server_full);
    const std::string code = out.all<net::welcome>(1).at(0).join_code;
    for (int i = 1; i < net::PLAYERS_PER_ROOM; ++i) {
        arrive(10 + i, net::role::join, code);
        EXPECT_FALSE(out.was_closed(10 + i));
    }
    arrive(99, net::role::join, code);
    EXPECT_EQ(last_fault(99), net::fault::room_full);
}

TEST_F(Sequencer, AFullLogEndsTheRoom) {
    limits.key_burst = 1e9;
    make();
    full_room();
    for (std::size_t i = 0; i < net::LOG_CAP; ++i) {
        say(1, net::typed_key{1});
    }
    EXPECT_TRUE(out.closed.empty());
    say(2, net::typed_key{1});
    EXPECT_EQ(last_fault(3), net::fault::log_full);
    EXPECT_EQ(key_sequencer->room_count(), 0u);
}

} // namespace
