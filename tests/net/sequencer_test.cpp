// The sequencer without sockets: an outbox that keeps what was sent and
// closed, and clients that say hello, type, report digests and leave.
#include "net/codes.h"
#include "net/sequencer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Stands in for the transport. Everything the sequencer sends is decoded before it is kept, so
// every test here also checks that the server's messages can be read by a client. Sends and closes
// are recorded apart, which lets a test ask both whether a client was closed and what it was told.
struct kept_outbox final : net::outbox {
    std::map<net::client_id, std::vector<net::server_message>> sent;
    std::vector<net::client_id> closed;
    std::vector<std::string> notes;
    std::function<void(net::client_id)> on_send; // what a transport may do as it sends
    void note(const std::string &line) override { notes.push_back(line); }
    void send(net::client_id client, net::bytes message) override {
        std::string why;
        auto decoded = net::decode_server(message.data(), message.size(), why);
        // An ASSERT returns from send alone, not from the test: the failure is recorded, and the
        // undecodable message is neither stored nor passed to the hook.
        ASSERT_TRUE(decoded) << why;
        // Stored before the hook runs, so a hook that makes the sequencer drop this client still
        // leaves the message on record.
        sent[client].push_back(std::move(*decoded));
        if (on_send) {
            on_send(client);
        }
    }
    void close(net::client_id client) override { closed.push_back(client); }
    bool was_closed(net::client_id client) const {
        return std::find(closed.begin(), closed.end(), client) != closed.end();
    }
    // Picks the messages of one type out of what a client was sent, in sending order. The result
    // is a copy, so later sends do not change it. Asking about a client that got nothing adds an
    // empty entry to the map and returns an empty list.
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

// The fixture plays the transport for one sequencer: connect, say and disconnected drive it, and
// kept_outbox holds what came out. The outbox is declared before the sequencer that uses it, so it
// is destroyed after it.
class Sequencer : public ::testing::Test {
  protected:
    kept_outbox out;
    net::sequencer_limits limits;
    std::unique_ptr<net::sequencer> key_sequencer;
    // Time in milliseconds, moved by hand. It stands still unless a test adds to it, so typing
    // allowances do not refill and waits do not run out in the middle of a test.
    long now = 1000;

    void SetUp() override { make(); }
    // Builds a fresh sequencer with a fixed clock value, so the value in a welcome can be
    // compared. A test that changes limits calls this again before its first client arrives: SetUp
    // has already built one from the old limits, and a new sequencer knows none of the earlier
    // clients.
    void make() {
        key_sequencer = std::make_unique<net::sequencer>(out, limits, [] { return 1234567u; });
    }
    // Goes through the real encoder and received(), so the bytes take the same way as a client's.
    // Input that cannot be encoded has to be handed to received() directly.
    void say(net::client_id client, const net::client_message &message) {
        const net::bytes wire = net::encode(message);
        key_sequencer->received(client, wire.data(), wire.size(), now);
    }
    void connect(net::client_id client, const std::string &address = "192.0.2.1") {
        key_sequencer->connected(client, now, address);
    }
    // A maker asks for player 1's seat, a joiner for the first free.
    void arrive(net::client_id client, net::role wanted, const std::string &code = "",
                std::uint64_t token = 0, const std::string &address = "192.0.2.1") {
        arrive_asking(client, wanted, code, wanted == net::role::create ? net::SEAT_1 : 0, token,
                      address);
    }
    // A token of 0 stands for 1000 plus the client's number, so clients differ by default. Client
    // 2 has token 1002, and tests that bring player 2 back under a new client number pass 1002 for
    // it.
    void arrive_asking(net::client_id client, net::role wanted, const std::string &code,
                       std::uint8_t seats, std::uint64_t token = 0,
                       const std::string &address = "192.0.2.1") {
        connect(client, address);
        say(client, net::hello{net::PROTOCOL_VERSION, net::GAME_VERSION, wanted, code,
                               token != 0 ? token : 1000 + client, seats});
    }
    // A room made by client 1, joined by client 2 and watched by client 3.
    net::welcome full_room() {
        // The codes are random, so they are read from client 1's welcome before the others can
        // arrive.
        arrive(1, net::role::create);
        const net::welcome made = out.all<net::welcome>(1).at(0);
        arrive(2, net::role::join, made.join_code);
        arrive(3, net::role::watch, made.watch_code);
        return made;
    }
    // Collects the codes of the keys a client was sent, and checks on the way that positions run
    // 0, 1, 2 without a gap or a repeat. It therefore suits clients that were in the room before
    // the first key; a later one has the earlier keys in its welcome, and its first position would
    // not be 0.
    std::string keys_seen(net::client_id client) {
        std::string keys;
        for (const auto &key : out.all<net::sequenced_key>(client)) {
            EXPECT_EQ(key.position, keys.size());
            keys.push_back(static_cast<char>(key.code));
        }
        return keys;
    }
    // Without any error this gives the zero value, which the decoder refuses as a reason on the
    // wire, so it cannot be mistaken for a fault that was really sent.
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
    // The sender gets its own keys back in the common order too, so a client can act on what the
    // server sends and need not guess where its key fell.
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
    // Keys typed before the arrival come inside the welcome's log. Together with the same clock
    // value they give the late watcher the same start and the same keys as the others.
    EXPECT_EQ(std::string(late.log.begin(), late.log.end()), "hello\r");
    EXPECT_EQ(late.clock_value, made.clock_value);
}

TEST_F(Sequencer, APlayerWhoComesBackLearnsHowManyOfItsKeysTheRoomHas) {
    arrive(1, net::role::create);
    const net::welcome made = out.all<net::welcome>(1).at(0);
    arrive(4, net::role::join, made.join_code, 0xABCDEF);
    say(4, net::typed_key{'a'});
    say(1, net::typed_key{'b'});
    say(4, net::typed_key{'c'});
    // Client 4's connection goes, but its token stays known to the room. Client 5 shows the same
    // token and is told 2, the a and the c, with the b of the maker left out.
    key_sequencer->disconnected(4);
    arrive(5, net::role::join, made.join_code, 0xABCDEF);
    EXPECT_EQ(out.all<net::welcome>(5).at(0).your_keys, 2u);
    EXPECT_EQ(out.all<net::welcome>(5).at(0).seats, net::SEAT_2) << "its seat, back";
    arrive_asking(6, net::role::join, made.join_code, net::SEAT_1, 0x123456);
    EXPECT_EQ(last_fault(6), net::fault::room_full) << "another token in the maker's seat";
    // The token that typed two keys gets a count of 0 when it watches. A watcher's welcome with a
    // count above zero would be refused by the decoder.
    arrive(7, net::role::watch, made.watch_code, 0xABCDEF);
    EXPECT_EQ(out.all<net::welcome>(7).at(0).your_keys, 0u) << "a watcher types nothing";
}

TEST_F(Sequencer, ABadClientIsClosedAndTheRoomGoesOn) {
    // Player 2's seat is free; each bad player takes it with one token, in turn.
    limits.seat_kept_ms = 0;
    make();
    arrive(1, net::role::create);
    const net::welcome made = out.all<net::welcome>(1).at(0);
    arrive(3, net::role::watch, made.watch_code);
    say(1, net::typed_key{'x'});
    struct bad {
        const char *name;
        std::function<void(net::client_id)> act;
        net::fault reason;
    };
    // Each act brings its own client from arrival to its offence. The watch code fails for a join,
    // so a code is good for its own role alone. The oversized message gets too_large instead of
    // malformed, so size is judged apart from content. The flood sends two keys more than the
    // burst while the clock stands still.
    const std::vector<bad> cases = {
        {"wrong join code", [&](net::client_id c) { arrive(c, net::role::join, made.watch_code); },
         net::fault::wrong_code},
        {"unknown code", [&](net::client_id c) { arrive(c, net::role::watch, net::new_code()); },
         net::fault::wrong_code},
        {"old protocol",
         [&](net::client_id c) {
             connect(c);
             say(c, net::hello{net::PROTOCOL_VERSION + 1, net::GAME_VERSION, net::role::join,
                               made.join_code});
         },
         net::fault::version_mismatch},
        {"other game version",
         [&](net::client_id c) {
             connect(c);
             say(c, net::hello{net::PROTOCOL_VERSION, net::GAME_VERSION + 1, net::role::join,
                               made.join_code});
         },
         net::fault::version_mismatch},
        {"garbage",
         [&](net::client_id c) {
             connect(c);
             const std::uint8_t junk[] = {0xDE, 0xAD, 0xBE, 0xEF};
             key_sequencer->received(c, junk, sizeof junk, now);
         },
         net::fault::malformed},
        {"oversized",
         [&](net::client_id c) {
             arrive(c, net::role::join, made.join_code, 5555);
             const net::bytes big(net::CLIENT_MESSAGE_CAP * 4, 3);
             key_sequencer->received(c, big.data(), big.size(), now);
         },
         net::fault::too_large},
        {"key before hello",
         [&](net::client_id c) {
             connect(c);
             say(c, net::typed_key{'y'});
         },
         net::fault::malformed},
        {"second hello",
         [&](net::client_id c) {
             arrive(c, net::role::join, made.join_code, 5555);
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
             arrive(c, net::role::join, made.join_code, 5555);
             for (int i = 0; i < static_cast<int>(limits.key_burst) + 2; ++i) {
                 say(c, net::typed_key{0});
             }
         },
         net::fault::flood},
    };
    // Starts well above clients 1 and 3, and each case uses a new number, so last_fault and
    // was_closed cannot pick up what an earlier case left behind.
    net::client_id next = 100;
    for (const auto &each : cases) {
        const net::client_id client = next++;
        const std::size_t log_before = keys_seen(3).size();
        const std::size_t faults_before = out.all<net::error>(1).size();
        each.act(client);
        EXPECT_TRUE(out.was_closed(client)) << each.name;
        EXPECT_EQ(last_fault(client), each.reason) << each.name;
        // The newest count sent to the maker must be one player: a bad client that got in has to
        // be counted out again. No status at all is accepted too, as some of the bad clients never
        // enter the room.
        const auto counts = out.all<net::status>(1);
        EXPECT_TRUE(counts.empty() || counts.back().players == 1)
            << each.name << ": not in the room";
        // A flooder's keys up to the limit were legitimate and are in the log already, so the log
        // may grow in that case and in no other.
        if (each.reason != net::fault::flood) {
            EXPECT_EQ(keys_seen(3).size(), log_before) << each.name;
        }
        // The bad client hears the fault alone; the maker must not get an error for it.
        EXPECT_EQ(out.all<net::error>(1).size(), faults_before) << each.name;
    }
    EXPECT_FALSE(out.was_closed(1));
    EXPECT_FALSE(out.was_closed(3));
    EXPECT_EQ(out.all<net::status>(1).back().players, 1u);
}

TEST_F(Sequencer, TypingAtAPersonsPaceIsNeverAFlood) {
    const net::welcome made = full_room();
    for (int i = 0; i < 2000; ++i) {
        // 2000 keys at 50 ms make 100000 ms. The allowance must refill at least as fast as this,
        // or the burst would run out along the way. The key codes wrap at 256, which does no harm,
        // as the keys are just counted.
        now += 50; // 20 keys a second, for 100 s
        say(2, net::typed_key{static_cast<std::uint8_t>(i)});
    }
    EXPECT_FALSE(out.was_closed(2));
    EXPECT_EQ(keys_seen(3).size(), 2000u);
}

TEST_F(Sequencer, PlayersWhoseGamesDifferEndTheRoomForEveryone) {
    full_room();
    say(1, net::typed_key{'a'});
    // A digest's position is the number of keys applied: 0 is the state before any key, 1 the
    // state after the a.
    say(1, net::digest{0, 77});
    say(2, net::digest{0, 77});
    say(3, net::digest{0, 77});
    // One player's digest at position 1 has nothing to be compared with yet, so the room stays
    // open until player 2 reports 0x89 for the same place.
    say(1, net::digest{1, 0x88});
    EXPECT_TRUE(out.closed.empty());
    say(2, net::digest{1, 0x89});
    for (const net::client_id client : {1, 2, 3}) {
        EXPECT_TRUE(out.was_closed(client)) << client;
        EXPECT_EQ(last_fault(client), net::fault::desync) << client;
        EXPECT_NE(out.all<net::error>(client).back().text.find("key 1"), std::string::npos);
    }
    EXPECT_EQ(key_sequencer->room_count(), 0u);
    // One note for the room, not one for each client. It holds both hashes in full width, sixteen
    // hex digits with leading zeros.
    ASSERT_EQ(out.notes.size(), 1u);
    EXPECT_NE(out.notes[0].find("0x0000000000000088"), std::string::npos) << out.notes[0];
    EXPECT_NE(out.notes[0].find("0x0000000000000089"), std::string::npos) << out.notes[0];
}

TEST_F(Sequencer, AWatchersDigestsChangeNothingForTheRoom) {
    full_room();
    say(1, net::typed_key{'a'});
    // A false digest first: it is not the room's, so the players' stand.
    say(3, net::digest{0, 0xBAD});
    say(1, net::digest{0, 77});
    say(2, net::digest{0, 77});
    say(1, net::digest{1, 88});
    EXPECT_TRUE(out.closed.empty());
    // A watcher that differs from the players is told so, alone.
    say(3, net::digest{1, 0xBAD});
    EXPECT_TRUE(out.was_closed(3));
    EXPECT_EQ(last_fault(3), net::fault::desync);
    EXPECT_FALSE(out.was_closed(1));
    EXPECT_FALSE(out.was_closed(2));
    // Player 2 still agrees with 88. Had the watcher's value taken the place of player 1's, this
    // digest would have ended the room.
    say(2, net::digest{1, 88});
    EXPECT_FALSE(out.was_closed(2));
    EXPECT_EQ(key_sequencer->room_count(), 1u);
}

TEST_F(Sequencer, WatchersHearEachDigestThePlayersAgreedOnOnce) {
    const net::welcome made = full_room();
    say(1, net::typed_key{'a'});
    say(1, net::digest{0, 77});
    EXPECT_TRUE(out.all<net::agreed_digest>(3).empty()) << "one player is not an agreement";
    say(2, net::digest{0, 77});
    // Position 1 has player 1's word alone, so the watcher's count must stay at one, for position
    // 0.
    say(1, net::digest{1, 88});
    ASSERT_EQ(out.all<net::agreed_digest>(3).size(), 1u);
    EXPECT_EQ(out.all<net::agreed_digest>(3)[0].position, 0u);
    EXPECT_EQ(out.all<net::agreed_digest>(3)[0].hash, 77u);
    EXPECT_TRUE(out.all<net::agreed_digest>(1).empty()) << "the players need it not";
    // A third player in no seat agreeing too tells the watchers nothing new.
    arrive_asking(4, net::role::join, made.join_code, 0, 4444);
    say(4, net::digest{0, 77});
    EXPECT_EQ(out.all<net::agreed_digest>(3).size(), 1u);

    // One client in both seats is both players: its digest alone is theirs.
    arrive_asking(11, net::role::create, "", net::BOTH_SEATS);
    arrive(12, net::role::watch, out.all<net::welcome>(11).at(0).watch_code);
    say(11, net::digest{0, 5});
    ASSERT_EQ(out.all<net::agreed_digest>(12).size(), 1u);
    EXPECT_EQ(out.all<net::agreed_digest>(12)[0].hash, 5u);
    EXPECT_EQ(out.all<net::agreed_digest>(3).size(), 1u) << "another room's watchers hear nothing";
}

TEST_F(Sequencer, DigestsTakeAWindowNotTheWholeLog) {
    // The clock stands still while a whole log is typed, so the burst has to be larger than
    // LOG_CAP or the typist would be closed as a flood.
    limits.key_burst = 1e9;
    make();
    full_room();
    // The room's own window is out of the test's reach, so a second one is fed the same digests
    // and measured instead.
    net::digest_window window; // the room's, kept alike
    for (std::uint32_t position = 0; position < net::LOG_CAP; ++position) {
        say(1, net::typed_key{1});
        // The hash is the position before the key, so the newest entry is position LOG_CAP with
        // hash LOG_CAP - 1. The 12345 sent by player 2 further down is wrong at both places it is
        // tried.
        say(1, net::digest{position + 1, position});
        window.keep(position + 1, position);
    }
    EXPECT_LE(window.bytes_held(), 64u * 1024);
    EXPECT_EQ(window.find(1), nullptr) << "the oldest fell out of the window";
    // A player far behind is not compared; one within the window is.
    say(2, net::digest{1, 12345});
    EXPECT_FALSE(out.was_closed(2));
    say(2, net::digest{net::LOG_CAP, 12345});
    EXPECT_EQ(last_fault(2), net::fault::desync);
}

TEST_F(Sequencer, AMemberLeavingDuringABroadcastTakesNoOnesKey) {
    full_room();
    arrive(4, net::role::watch, out.all<net::welcome>(1).at(0).watch_code);
    arrive(5, net::role::watch, out.all<net::welcome>(1).at(0).watch_code);
    // The transport drops the first watcher, too slow a reader, as the key goes out.
    out.on_send = [&](net::client_id client) {
        if (client == 3) {
            out.on_send = nullptr;
            key_sequencer->disconnected(3);
        }
    };
    say(1, net::typed_key{'k'});
    // The member list loses client 3 while the key is still going out. Whoever would have been
    // reached after it must still get the key, and not twice: keys_seen has to be exactly one k.
    for (const net::client_id client : {1, 2, 4, 5}) {
        EXPECT_EQ(keys_seen(client), "k") << client;
    }
}

TEST_F(Sequencer, DigestsGoForwardOnly) {
    full_room();
    say(1, net::typed_key{'a'});
    say(2, net::digest{1, 5});
    // Going back from position 1 to 0 is refused as malformed, even though no digest contradicts
    // it.
    say(2, net::digest{0, 5});
    EXPECT_TRUE(out.was_closed(2));
    EXPECT_EQ(last_fault(2), net::fault::malformed);
}

TEST_F(Sequencer, AnUnfinishedHandshakeIsClosedAfterItsTime) {
    connect(7);
    // The limit is inclusive: one millisecond short of handshake_ms the client stays, and at
    // exactly handshake_ms it goes. The timeout also removes it from the client count.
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
    // The room is empty but its wait has just begun, so this call must leave it in place for
    // player 2's token to come back to.
    key_sequencer->expire(now);
    EXPECT_EQ(key_sequencer->room_count(), 1u);
    arrive(8, net::role::join, made.join_code, 1002);
    EXPECT_EQ(out.all<net::welcome>(8).at(0).log, net::bytes{'q'});
    key_sequencer->disconnected(8);
    // Client 8's visit starts the wait afresh. This call sees the room empty at now + 1, and the
    // next one comes a full empty_room_ms later, so the room goes whether the wait runs from the
    // leaving or from the first look.
    key_sequencer->expire(now + 1);
    key_sequencer->expire(now + 1 + limits.empty_room_ms);
    EXPECT_EQ(key_sequencer->room_count(), 0u);
    // A room that is gone takes its code with it, so the same code is now unknown, not refused as
    // full.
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
    arrive(11, net::role::join, code);
    EXPECT_FALSE(out.was_closed(11));
    arrive(99, net::role::join, code);
    EXPECT_EQ(last_fault(99), net::fault::room_full) << "a third player";
    // The refusal points to watching, which is still open when both seats are taken.
    EXPECT_NE(out.all<net::error>(99).at(0).text.find("watch"), std::string::npos);
}

TEST_F(Sequencer, SeatsAreBoundToTokensAndTagEveryKey) {
    const net::welcome made = full_room();
    EXPECT_EQ(made.seats, net::SEAT_1) << "the maker is player 1";
    EXPECT_EQ(out.all<net::welcome>(2).at(0).seats, net::SEAT_2) << "the joiner player 2";
    EXPECT_EQ(out.all<net::welcome>(3).at(0).seats, 0) << "a watcher sits nowhere";
    EXPECT_EQ(out.all<net::status>(3).back().seats, net::BOTH_SEATS);
    // Player 2 types first so that the expected seats, 2 then 1, follow the order of the log and
    // not the order of the seats.
    say(2, net::typed_key{'b'});
    say(1, net::typed_key{'a'});
    const auto keys = out.all<net::sequenced_key>(3);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].seats, net::SEAT_2);
    EXPECT_EQ(keys[1].seats, net::SEAT_1);
    arrive(40, net::role::watch, made.watch_code);
    EXPECT_EQ(out.all<net::welcome>(40).at(0).log_seats, (net::bytes{2, 1}))
        << "the log keeps them";

    // Player 2 goes: the seat waits for its token a while, then a new one may take it.
    key_sequencer->disconnected(2);
    // The status shows who is present, so seat 2 drops out of it at once, even while it is still
    // kept for its token.
    EXPECT_EQ(out.all<net::status>(1).back().seats, net::SEAT_1);
    arrive(4, net::role::join, made.join_code);
    EXPECT_EQ(last_fault(4), net::fault::room_full) << "the seat is kept for its token";
    // Exactly seat_kept_ms after the leaving is enough for another token to take the seat.
    now += limits.seat_kept_ms;
    arrive(5, net::role::join, made.join_code);
    EXPECT_EQ(out.all<net::welcome>(5).at(0).seats, net::SEAT_2);
    // The old keys keep their tags although seat 2 has a new holder: a tag says which seat typed,
    // not which client.
    EXPECT_EQ(out.all<net::welcome>(5).at(0).log_seats, (net::bytes{2, 1}));
}

TEST_F(Sequencer, OneClientMayHoldBothSeatsOrNone) {
    arrive_asking(1, net::role::create, "", net::BOTH_SEATS);
    const net::welcome made = out.all<net::welcome>(1).at(0);
    EXPECT_EQ(made.seats, net::BOTH_SEATS);
    say(1, net::typed_key{'x'});
    EXPECT_EQ(out.all<net::sequenced_key>(1).at(0).seats, net::BOTH_SEATS);
    // The room has one player, but what counts is the seats, and the maker holds both. Watching
    // needs no seat and stays open.
    arrive(2, net::role::join, made.join_code);
    EXPECT_EQ(last_fault(2), net::fault::room_full);
    arrive(3, net::role::watch, made.watch_code);
    EXPECT_FALSE(out.was_closed(3));

    // A second room, whose maker asks for no seat. It is welcomed as a player with seats 0, and
    // its first key closes it with not_a_player.
    arrive_asking(4, net::role::create, "", 0);
    const net::welcome seatless = out.all<net::welcome>(4).at(0);
    EXPECT_EQ(seatless.seats, 0);
    say(4, net::typed_key{'x'});
    EXPECT_EQ(last_fault(4), net::fault::not_a_player) << "no seat, no keys";
    // Both seats are still free, so the two joiners get them in order, 1 and then 2.
    arrive(5, net::role::join, seatless.join_code);
    arrive(6, net::role::join, seatless.join_code);
    EXPECT_EQ(out.all<net::welcome>(5).at(0).seats, net::SEAT_1) << "the first free seat";
    EXPECT_EQ(out.all<net::welcome>(6).at(0).seats, net::SEAT_2);
}

TEST_F(Sequencer, TheHostsGoodbyeEndsTheRoomAPlayer2sDoesNot) {
    const net::welcome made = full_room();
    say(2, net::bye{});
    EXPECT_EQ(key_sequencer->room_count(), 1u);
    // Token 1002 is player 2's. Its goodbye left the room standing, and the same token can come
    // straight back to its seat.
    arrive(4, net::role::join, made.join_code, 1002);
    say(1, net::bye{});
    EXPECT_EQ(key_sequencer->room_count(), 0u);
    // Client 2 has said goodbye, so those left to be told are watcher 3 and client 4, who is
    // player 2 come back.
    for (const net::client_id client : {3, 4}) {
        EXPECT_EQ(last_fault(client), net::fault::host_left) << client;
        EXPECT_EQ(out.all<net::error>(client).back().text, "the host ended the game");
    }
}

TEST_F(Sequencer, AnOlderPageIsToldToReload) {
    connect(1);
    const std::uint8_t first_hello[] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7};
    // Handed over as raw bytes, because the encoder writes the present hello, seats byte included.
    // The sequencer can name the version fault just because the decoder reads this older layout
    // far enough to get its versions.
    key_sequencer->received(1, first_hello, sizeof first_hello, now);
    EXPECT_EQ(last_fault(1), net::fault::version_mismatch);
    EXPECT_NE(out.all<net::error>(1).at(0).text.find("reload the page"), std::string::npos);
}

TEST_F(Sequencer, EachAddressHasCapsOnRoomsAndWaitingHellos) {
    limits.rooms_per_address = 2;
    limits.hellos_per_address = 2;
    make();
    arrive(1, net::role::create);
    arrive(2, net::role::create);
    arrive(3, net::role::create);
    EXPECT_EQ(last_fault(3), net::fault::server_full);
    // The fault is the same server_full as for the whole server's cap on rooms, so the text is
    // what tells the two apart.
    EXPECT_NE(out.all<net::error>(3).back().text.find("this address"), std::string::npos);
    arrive(4, net::role::create, "", 0, "2001:db8:0:1::/64");
    EXPECT_FALSE(out.was_closed(4)) << "another address makes its own";
    // A room that goes gives its place back.
    key_sequencer->disconnected(1);
    key_sequencer->expire(now);
    key_sequencer->expire(now + limits.empty_room_ms);
    arrive(5, net::role::create);
    EXPECT_FALSE(out.was_closed(5));

    connect(10);
    connect(11);
    // Refused as it connects, before any hello: 10 and 11 already fill the two waiting places of
    // this address. Client 13 has another address and is let in.
    connect(12);
    EXPECT_EQ(last_fault(12), net::fault::server_full);
    EXPECT_TRUE(out.was_closed(12));
    connect(13, "198.51.100.7");
    EXPECT_FALSE(out.was_closed(13));
    // With its hello said, client 10 stops counting as waiting. That leaves 11, and 14 makes two
    // again, which is within the cap.
    say(10, net::hello{net::PROTOCOL_VERSION, net::GAME_VERSION, net::role::join,
                       out.all<net::welcome>(2).at(0).join_code, 77});
    connect(14);
    EXPECT_FALSE(out.was_closed(14)) << "a greeted socket waits no more";
}

TEST_F(Sequencer, TheTypingAllowanceIsTheTokensAcrossReconnects) {
    const net::welcome made = full_room();
    const std::uint64_t token = 1002; // player 2's, in a connection of its own
    // Client 2 is still connected with this token, so client 4 shares player 2's seat instead of
    // being refused as a third player.
    arrive(4, net::role::join, made.join_code, token);
    for (int i = 0; i < static_cast<int>(limits.key_burst); ++i) {
        say(4, net::typed_key{0});
    }
    EXPECT_FALSE(out.was_closed(4));
    key_sequencer->disconnected(4);
    arrive(5, net::role::join, made.join_code, token);
    // The count shows that the keys typed on the old connection belong to the token. The allowance
    // follows the token as well and the clock has not moved, so the next single key is already a
    // flood.
    EXPECT_EQ(out.all<net::welcome>(5).at(0).your_keys,
              static_cast<std::uint32_t>(limits.key_burst));
    say(5, net::typed_key{0});
    EXPECT_EQ(last_fault(5), net::fault::flood) << "no fresh burst on coming back";
}

TEST_F(Sequencer, OnlyTokensThatTypedCountAgainstTheRoomsMemory) {
    // Joiners come and go through player 2's seat, free again as each goes.
    limits.seat_kept_ms = 0;
    make();
    arrive(1, net::role::create);
    const net::welcome made = out.all<net::welcome>(1).at(0);
    net::client_id next = 100;
    // More joiners than the room can remember, none of whom types. If merely joining used up a
    // place, the last ten would be refused.
    for (std::size_t i = 0; i < net::TOKENS_PER_ROOM + 10; ++i) {
        const net::client_id client = next++;
        arrive(client, net::role::join, made.join_code, 50000 + i);
        EXPECT_FALSE(out.was_closed(client)) << i;
        key_sequencer->disconnected(client);
    }
    // One token fewer than TOKENS_PER_ROOM types here; the maker's key after the loop takes the
    // last place.
    for (std::size_t i = 0; i + 1 < net::TOKENS_PER_ROOM; ++i) {
        const net::client_id client = next++;
        arrive(client, net::role::join, made.join_code, 90000 + i);
        say(client, net::typed_key{'t'});
        key_sequencer->disconnected(client);
    }
    say(1, net::typed_key{'t'});
    // Joining still works with the memory full. The refusal comes with the first key, because that
    // is when the token would need a place of its own.
    arrive(1000, net::role::join, made.join_code, 123);
    EXPECT_FALSE(out.was_closed(1000));
    say(1000, net::typed_key{'t'});
    EXPECT_EQ(last_fault(1000), net::fault::room_full);
    say(1, net::typed_key{'t'});
    EXPECT_FALSE(out.was_closed(1)) << "a token that typed before types on";
}

TEST_F(Sequencer, ClosingAllTellsEveryRoomAndHandshake) {
    full_room();
    // Client 9 has not said hello and belongs to no room, so telling the rooms alone would miss
    // it.
    connect(9);
    key_sequencer->close_all("the server is restarting");
    for (const net::client_id client : {1, 2, 3, 9}) {
        EXPECT_TRUE(out.was_closed(client)) << client;
        EXPECT_EQ(out.all<net::error>(client).back().text, "the server is restarting");
    }
    EXPECT_EQ(key_sequencer->room_count(), 0u);
    EXPECT_EQ(key_sequencer->client_count(), 0u);
}

TEST_F(Sequencer, AFullLogEndsTheRoom) {
    limits.key_burst = 1e9;
    make();
    full_room();
    for (std::size_t i = 0; i < net::LOG_CAP; ++i) {
        say(1, net::typed_key{1});
    }
    // Exactly LOG_CAP keys fit. The room ends with the next key, whoever types it, and the watcher
    // is told the reason as well.
    EXPECT_TRUE(out.closed.empty());
    say(2, net::typed_key{1});
    EXPECT_EQ(last_fault(3), net::fault::log_full);
    EXPECT_EQ(key_sequencer->room_count(), 0u);
}

// One of several servers behind a proxy: its codes carry its prefix, and a
// code that names another server (or none) is refused as such, not as unknown.
TEST_F(Sequencer, APrefixedServerMakesAndTakesOnlyItsOwnCodes) {
    // Replaces the sequencer from SetUp with one that has a prefix. The other tests run without
    // one, so make() does not take it.
    key_sequencer = std::make_unique<net::sequencer>(
        out, limits, [] { return 1u; }, "B7");
    const net::welcome made = full_room();
    for (const std::string &code : {made.join_code, made.watch_code}) {
        EXPECT_EQ(net::code_prefix(code), "B7") << code;
        EXPECT_EQ(code.size(), net::CODE_LENGTH + 2) << code;
    }
    EXPECT_EQ(out.all<net::status>(1).back().players, 2) << "its own codes join...";
    EXPECT_EQ(out.all<net::status>(1).back().watchers, 1) << "...and watch";
    // Cuts off the two characters of B7, leaving a code that would be well formed on a server
    // without a prefix.
    const std::string random_part = made.join_code.substr(2);
    // The prefix is judged before the code is looked up. A foreign prefix, or none, gives
    // wrong_server with a text that names both sides; the right prefix on a code that no room has
    // gives the ordinary wrong_code.
    const struct {
        net::role wanted;
        std::string code;
        net::fault reason;
        const char *says;
    } cases[] = {
        {net::role::join, "A" + random_part, net::fault::wrong_server,
         "that code's room is on server A; this is server B7, whose codes start with B7"},
        {net::role::watch, "ZZZZ" + made.watch_code.substr(2), net::fault::wrong_server,
         "that code's room is on server ZZZZ; this is server B7, whose codes start with B7"},
        {net::role::join, random_part, net::fault::wrong_server,
         "that code names no server; this is server B7, whose codes start with B7"},
        {net::role::join, "B7" + std::string(net::CODE_LENGTH, '0'), net::fault::wrong_code,
         "no room has that code"},
    };
    net::client_id client = 10;
    for (const auto &each : cases) {
        arrive(client, each.wanted, each.code);
        EXPECT_EQ(last_fault(client), each.reason) << each.code;
        EXPECT_EQ(out.all<net::error>(client).back().text, each.says) << each.code;
        EXPECT_TRUE(out.was_closed(client)) << each.code;
        ++client;
    }
    EXPECT_EQ(out.all<net::status>(1).back().players, 2) << "the room saw none of them";
}

TEST_F(Sequencer, WithoutAPrefixAPrefixedCodeIsAnUnknownOne) {
    const net::welcome made = full_room();
    EXPECT_EQ(made.join_code.size(), net::CODE_LENGTH);
    // This server has no prefix to compare with, so it cannot say that the code belongs elsewhere.
    // The code ends in a real one of its own, yet the whole string matches no room.
    arrive(10, net::role::join, "B7" + made.join_code);
    EXPECT_EQ(last_fault(10), net::fault::wrong_code);
}

} // namespace
