// The codec: every message survives encoding and decoding, and every damaged
// or out-of-range message is refused with a reason.
#include "net/codes.h"
#include "net/protocol.h"

#include <gtest/gtest.h>

namespace {

const std::string JOIN = "0123456789AB";
const std::string WATCH = "ZYXWVTSRQPNM";

template <typename Decoded, typename Message>
Decoded round_trip_client(const Message &message) {
    const net::bytes wire = net::encode(net::client_message(message));
    std::string why;
    const auto back = net::decode_client(wire.data(), wire.size(), why);
    EXPECT_TRUE(back) << why;
    return std::get<Decoded>(*back);
}

template <typename Decoded, typename Message>
Decoded round_trip_server(const Message &message) {
    const net::bytes wire = net::encode(net::server_message(message));
    std::string why;
    const auto back = net::decode_server(wire.data(), wire.size(), why);
    EXPECT_TRUE(back) << why;
    return std::get<Decoded>(*back);
}

TEST(Protocol, ClientMessagesSurviveTheWire) {
    const auto greeting = round_trip_client<net::hello>(
        net::hello{1, 7, net::role::watch, WATCH, 0xFEEDFACE12345678});
    EXPECT_EQ(greeting.protocol, 1);
    EXPECT_EQ(greeting.game, 7);
    EXPECT_EQ(greeting.wanted, net::role::watch);
    EXPECT_EQ(greeting.code, WATCH);
    EXPECT_EQ(greeting.token, 0xFEEDFACE12345678u);
    EXPECT_EQ(round_trip_client<net::typed_key>(net::typed_key{255}).code, 255);
    const auto report = round_trip_client<net::digest>(net::digest{1234, 0x0123456789ABCDEFull});
    EXPECT_EQ(report.position, 1234u);
    EXPECT_EQ(report.hash, 0x0123456789ABCDEFull);
    round_trip_client<net::bye>(net::bye{});
}

TEST(Protocol, ServerMessagesSurviveTheWire) {
    net::welcome sent{net::role::join, 0xFEDCBA98u, JOIN, WATCH, 3, {13, 0, 255, 27}};
    const auto got = round_trip_server<net::welcome>(sent);
    EXPECT_EQ(got.granted, net::role::join);
    EXPECT_EQ(got.clock_value, 0xFEDCBA98u);
    EXPECT_EQ(got.join_code, JOIN);
    EXPECT_EQ(got.watch_code, WATCH);
    EXPECT_EQ(got.your_keys, 3u);
    EXPECT_EQ(got.log, sent.log);
    const auto key =
        round_trip_server<net::sequenced_key>(net::sequenced_key{40000 % net::LOG_CAP, 8});
    EXPECT_EQ(key.position, 40000 % net::LOG_CAP);
    EXPECT_EQ(key.code, 8);
    const auto count = round_trip_server<net::status>(net::status{2, 5});
    EXPECT_EQ(count.players, 2);
    EXPECT_EQ(count.watchers, 5);
    const auto fault = round_trip_server<net::error>(net::error{net::fault::desync, "out of step"});
    EXPECT_EQ(fault.reason, net::fault::desync);
    EXPECT_EQ(fault.text, "out of step");
}

TEST(Protocol, AKeyIsAFewBytes) {
    EXPECT_EQ(net::encode(net::client_message(net::typed_key{65})).size(), 2u);
    EXPECT_EQ(net::encode(net::server_message(net::sequenced_key{3, 65})).size(), 6u);
}

net::bytes with_code(net::role wanted, const std::string &code) {
    return net::encode(net::client_message(net::hello{1, 1, wanted, code}));
}

TEST(Protocol, DamagedClientMessagesAreRefused) {
    net::bytes long_key = net::encode(net::client_message(net::typed_key{1}));
    long_key.push_back(0);
    net::bytes unknown_role = with_code(net::role::join, JOIN);
    unknown_role[5] = 3;
    net::bytes far_digest = net::encode(net::client_message(net::digest{0, 0}));
    far_digest[1] = 0x7F;
    const struct {
        const char *name;
        net::bytes wire;
    } cases[] = {
        {"empty", {}},
        {"unknown type", {99}},
        {"server-only type", {2, 0}},
        {"short key", {3}},
        {"long key", long_key},
        {"short digest", {4, 0, 0, 0, 1, 0}},
        {"digest past any log", far_digest},
        {"long bye", {5, 0}},
        {"short hello", {1, 0, 1}},
        {"unknown role", unknown_role},
        {"join without code", with_code(net::role::join, "")},
        {"code with a lowercase letter", with_code(net::role::join, "0123456789Ab")},
        {"code with a look-alike letter", with_code(net::role::watch, "0123456789AI")},
        {"short code", with_code(net::role::join, "0123456789A")},
        {"create with a code", with_code(net::role::create, JOIN)},
        {"code length past the end", {1, 0, 1, 0, 1, 1, 12, 'A'}},
        {"hello without its token", {1, 0, 1, 0, 1, 0, 0, 1, 2, 3}},
        {"over the size cap", net::bytes(net::CLIENT_MESSAGE_CAP + 1, 5)},
    };
    for (const auto &each : cases) {
        std::string why;
        EXPECT_FALSE(net::decode_client(each.wire.data(), each.wire.size(), why)) << each.name;
        EXPECT_FALSE(why.empty()) << each.name;
    }
}

TEST(Protocol, DamagedServerMessagesAreRefused) {
    net::bytes wrong_length =
        net::encode(net::server_message(net::welcome{net::role::join, 1, JOIN, WATCH, 0, {1, 2}}));
    wrong_length.pop_back();
    const net::bytes watcher_with_join =
        net::encode(net::server_message(net::welcome{net::role::watch, 1, JOIN, WATCH, 0, {}}));
    const net::bytes player_without_join =
        net::encode(net::server_message(net::welcome{net::role::join, 1, "", WATCH, 0, {}}));
    net::bytes creator_role =
        net::encode(net::server_message(net::welcome{net::role::join, 1, JOIN, WATCH, 0, {}}));
    creator_role[1] = 0;
    const net::bytes more_mine_than_keys =
        net::encode(net::server_message(net::welcome{net::role::join, 1, JOIN, WATCH, 3, {1, 2}}));
    const net::bytes watcher_with_keys =
        net::encode(net::server_message(net::welcome{net::role::watch, 1, "", WATCH, 1, {1, 2}}));
    net::bytes far_key = net::encode(net::server_message(net::sequenced_key{0, 1}));
    far_key[2] = 0x80;
    const struct {
        const char *name;
        net::bytes wire;
    } cases[] = {
        {"empty", {}},
        {"client-only type", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"welcome log length wrong", wrong_length},
        {"watcher given the join code", watcher_with_join},
        {"player without the join code", player_without_join},
        {"welcome granting create", creator_role},
        {"more of the client's keys than the log has", more_mine_than_keys},
        {"a watcher told it typed", watcher_with_keys},
        {"key past any log", far_key},
        {"status over a room", {7, net::PLAYERS_PER_ROOM + 1, 0}},
        {"short status", {7, 1}},
        {"error without reason", {6, 0, 0}},
        {"error of unknown reason", {6, net::LAST_FAULT + 1, 0}},
        {"error with a newline", {6, 1, 2, 'a', '\n'}},
        {"error text past the end", {6, 1, 5, 'a'}},
        {"over the size cap", net::bytes(net::SERVER_MESSAGE_CAP + 1, 5)},
    };
    for (const auto &each : cases) {
        std::string why;
        EXPECT_FALSE(net::decode_server(each.wire.data(), each.wire.size(), why)) << each.name;
        EXPECT_FALSE(why.empty()) << each.name;
    }
}

TEST(Codes, AreFreshWellFormedAndComparedWhole) {
    const std::string first = net::new_code();
    const std::string second = net::new_code();
    EXPECT_TRUE(net::well_formed_code(first));
    EXPECT_TRUE(net::well_formed_code(second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(net::same_code(first, first));
    std::string last_differs = first;
    last_differs.back() = last_differs.back() == '0' ? '1' : '0';
    EXPECT_FALSE(net::same_code(first, last_differs));
    EXPECT_FALSE(net::same_code(first, first.substr(0, net::CODE_LENGTH - 1)));
    EXPECT_FALSE(net::same_code("", first));
}

} // namespace
