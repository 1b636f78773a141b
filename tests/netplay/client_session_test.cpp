// The client session alone, through a link that only notes what it is asked
// to do: the room's messages are handed in by the test, and its clock is the
// test's numbers.
#include "netplay/client_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Connections are numbered 1, 2, 3 and so on, and a test passes that number back in received and
// lost to say which connection the news is about. Nothing here calls the session: even close only
// counts, so a test that wants the loss to follow must hand it in itself.
struct noting_link final : netplay::link {
    int connections = 0;
    std::vector<std::string> codes; // each connection's, whose path a proxy routes by
    int closes = 0;
    std::vector<net::client_message> sent; // on every connection, in order
    int connect(const std::string &code) override {
        codes.push_back(code);
        return ++connections;
    }
    void send(net::bytes message) override {
        std::string why;
        sent.push_back(*net::decode_client(message.data(), message.size(), why));
    }
    void close() override { ++closes; }
};

// A session and its link, and the room's messages handed to it.
struct scene {
    // Declared before the session, which is built with it: members are made in this order and
    // destroyed in reverse.
    noting_link link;
    netplay::client_session session{link, net::role::create, "", 77};

    // The message is encoded first, so it reaches the session as bytes and passes through its
    // decoding. It comes on the newest connection, at time 0.
    void from_room(const net::server_message &message) {
        const net::bytes wire = net::encode(message);
        session.received(link.connections, wire.data(), wire.size(), 0);
    }
    // The defaults stand for a room that grants a player's seat and has none of this side's keys
    // yet. A watcher gets no join code and no seat.
    void welcome(net::bytes log, std::uint32_t your_keys = 0, net::role granted = net::role::join) {
        net::welcome greeting;
        greeting.granted = granted;
        greeting.join_code = granted == net::role::join ? "JJJJJJJJJJJJ" : "";
        greeting.watch_code = "WWWWWWWWWWWW";
        greeting.clock_value = 1994;
        greeting.your_keys = your_keys;
        // Sized before the log is moved from in the next statement, after which its size could not
        // be relied on.
        greeting.log_seats.assign(log.size(), net::SEAT_1);
        greeting.log = std::move(log);
        greeting.seats = granted == net::role::join ? net::SEAT_1 : 0;
        from_room(greeting);
    }
    // Gives copies in sending order, over all connections since the start or since a test last
    // cleared link.sent.
    template <typename Message>
    std::vector<Message> sent_of() const {
        std::vector<Message> found;
        for (const net::client_message &each : link.sent) {
            if (const auto *message = std::get_if<Message>(&each)) {
                found.push_back(*message);
            }
        }
        return found;
    }
};

class Session : public ::testing::Test, public scene {};

TEST_F(Session, SaysHelloWithItsTokenAndPlaysTheWelcomesLogThenEachKey) {
    session.start();
    const auto hellos = sent_of<net::hello>();
    ASSERT_EQ(hellos.size(), 1u);
    EXPECT_EQ(hellos[0].token, 77u);
    EXPECT_EQ(hellos[0].game, net::GAME_VERSION);
    welcome({'a', 'b'});
    // Positions count from 0: the log's 'a' and 'b' fill 0 and 1, so 'c' is the next in order at
    // 2. The repeat of position 2 is dropped without a fault.
    from_room(net::sequenced_key{2, 'c'});
    from_room(net::sequenced_key{2, 'x'}); // a position already held
    // Only the welcome's two keys count as catching up; 'c' came after it.
    EXPECT_EQ(session.catch_up_length(), 2u);
    std::string played;
    while (const auto key = session.next_key()) {
        played += static_cast<char>(key->code);
    }
    EXPECT_EQ(played, "abc");
    EXPECT_TRUE(session.status().connected);
}

TEST_F(Session, ALostConnectionComesBackAfterGrowingPausesOnTheCallersClock) {
    session.start();
    welcome({});
    long now = 1000;
    // No welcome comes between these losses, so the pause doubles from 250 up to 2000 and stays
    // there. The first loss, at 1000, makes 1250 the due time: a tick at 1249 does nothing and one
    // at 1250 connects. After six tries the next loss ends the session.
    for (const long pause : {250L, 500L, 1000L, 2000L, 2000L, 2000L}) {
        session.lost(link.connections, "cut", now);
        EXPECT_FALSE(session.status().connected);
        EXPECT_EQ(session.due_ms(), now + pause);
        const int before = link.connections;
        session.tick(now + pause - 1);
        EXPECT_EQ(link.connections, before) << "not before its pause is over";
        now += pause;
        session.tick(now);
        EXPECT_EQ(link.connections, before + 1);
        // The session began with the create role; asking for that again would not bring it back to
        // its room, so it now joins with the code from the welcome.
        EXPECT_EQ(sent_of<net::hello>().back().wanted, net::role::join);
        EXPECT_EQ(sent_of<net::hello>().back().code, "JJJJJJJJJJJJ");
        EXPECT_EQ(link.codes.back(), "JJJJJJJJJJJJ") << "to the room's server, not any";
    }
    EXPECT_EQ(link.codes.front(), "") << "a new room on whichever server";
    session.lost(link.connections, "cut", now);
    EXPECT_TRUE(session.ended());
    EXPECT_NE(session.fault().find("could not get it back"), std::string::npos);
}

TEST_F(Session, AReconnectSendsAgainWhatTheRoomLacksOfThisSidesKeys) {
    session.start();
    welcome({});
    for (const int key : {'1', '2', '3'}) {
        session.type(key);
    }
    session.lost(link.connections, "cut", 0);
    session.type('4'); // kept until the next welcome
    session.tick(250);
    // Drops the first sends of 1, 2 and 3, so that only what follows the second welcome is
    // counted.
    link.sent.clear();
    // The room reports one key of this side, so '1' is not sent again; 2 and 3 may have been lost
    // on the way, and 4 was typed while there was no connection.
    welcome({'1'}, 1);
    std::string resent;
    for (const auto &key : sent_of<net::typed_key>()) {
        resent += static_cast<char>(key.code);
    }
    EXPECT_EQ(resent, "234");
}

struct ending_case {
    const char *name;
    std::function<void(scene &)> happen;
    // A part of the expected text, searched for within fault().
    const char *fault;
};

TEST(SessionEnding, EachFaultEndsTheStreamWithItsLine) {
    const std::vector<ending_case> cases = {
        {"refused before any welcome",
         [](scene &s) {
             // The room's own words must outlast the closing that follows, whose empty reason
             // would otherwise give the general line of the next case.
             s.from_room(net::error{net::fault::wrong_code, "no room has that code"});
             s.session.lost(s.link.connections, "", 0);
         },
         "no room has that code"},
        {"closed before any welcome", [](scene &s) { s.session.lost(s.link.connections, "", 0); },
         "the server closed the connection"},
        {"a damaged message",
         [](scene &s) {
             const net::bytes junk = {0xEE};
             s.session.received(s.link.connections, junk.data(), junk.size(), 0);
         },
         "the server sent"},
        {"a key skipped",
         [](scene &s) {
             s.welcome({});
             // After an empty log the next position is 0, so a key at 5 leaves a gap that cannot
             // be played over.
             s.from_room(net::sequenced_key{5, 'z'});
         },
         "skipped keys"},
        {"a log that changed while away",
         [](scene &s) {
             s.welcome({'a'});
             s.session.lost(s.link.connections, "cut", 0);
             s.session.tick(250);
             // Position 0 was 'a' before the loss and is 'b' now: the keys already held no longer
             // match the room's log.
             s.welcome({'b'});
         },
         "log changed"},
    };
    for (const ending_case &each : cases) {
        scene test;
        test.session.start();
        each.happen(test);
        // Keys that came before the fault may still be waiting, such as the 'a' of the last case,
        // so they are taken out before the end is checked.
        while (test.session.next_key()) {
        }
        EXPECT_TRUE(test.session.ended()) << each.name;
        EXPECT_NE(test.session.fault().find(each.fault), std::string::npos)
            << each.name << ": " << test.session.fault();
    }
}

TEST_F(Session, NewsOfAConnectionBeforeTheCurrentOneIsPassedOver) {
    session.start();
    welcome({});
    session.lost(link.connections, "cut", 0);
    session.tick(250);
    const int old = link.connections - 1;
    // Position 0 is just what the session needs next, so only the old connection number can keep
    // this key out.
    const net::bytes key = net::encode(net::server_message(net::sequenced_key{0, 'k'}));
    session.received(old, key.data(), key.size(), 0);
    session.lost(old, "late news", 0);
    EXPECT_FALSE(session.next_key());
    // -1 means that no reconnect is pending.
    EXPECT_EQ(session.due_ms(), -1) << "no second reconnect for the old connection";
}

TEST_F(Session, ADigestGoesOutOncePerKeyAndLeavingEndsTheStream) {
    session.start();
    welcome({'a'});
    // The digest carries the position waited at, 0 before any key is taken. The second call is at
    // the same position, so its 12 is not sent; after next_key the position has moved on and 13
    // goes out.
    session.key_wait(11);
    session.key_wait(12); // the same wait again
    session.next_key();
    session.key_wait(13);
    const auto digests = sent_of<net::digest>();
    ASSERT_EQ(digests.size(), 2u);
    EXPECT_EQ(digests[0].position, 0u);
    EXPECT_EQ(digests[1].hash, 13u);
    session.leave();
    EXPECT_EQ(sent_of<net::bye>().size(), 1u);
    EXPECT_EQ(link.closes, 1);
    // Once the player has left, a loss is the expected end: the fault stays empty and no reconnect
    // is needed.
    session.lost(link.connections, "", 0);
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.fault(), "");
}

TEST_F(Session, AWatcherChecksItsCopyAgainstThePlayersAgreedDigestAndStopsAloneAtADifference) {
    session.start();
    welcome({'a', 'b', 'c'}, 0, net::role::watch);
    session.next_key();
    session.next_key();                     // caught up: the game waits for key 2
    from_room(net::agreed_digest{1, 0xAA}); // a wait it caught up through: never checked
    // Two keys are taken, so this hash belongs to position 2 and is held until the players' digest
    // for 2 arrives.
    session.key_wait(0x22);
    EXPECT_TRUE(sent_of<net::digest>().empty()) << "a watcher checks its own copy";
    from_room(net::agreed_digest{2, 0x22}); // the same: it goes on
    session.next_key();
    session.key_wait(0x33); // key 3, before the players agree on it
    from_room(net::sequenced_key{3, 'd'});
    // A hash without an agreed digest to compare it with is no fault, even when the next key is
    // already here.
    EXPECT_FALSE(session.finished()) << session.fault();
    // 0x34 against the watcher's own 0x33 at position 3: the difference ends the stream, and 'd'
    // is not handed out.
    from_room(net::agreed_digest{3, 0x34});
    EXPECT_TRUE(session.ended()) << "it stops at once, the key that came already untaken";
    EXPECT_FALSE(session.next_key());
    EXPECT_EQ(session.fault(), "this watcher's game went out of step with the players' at key 3: "
                               "it stops here, the players go on");
    EXPECT_EQ(link.closes, 1);
}

} // namespace
