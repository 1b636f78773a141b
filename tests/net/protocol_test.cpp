// The codec: every message survives encoding and decoding, and every damaged
// or out-of-range message is refused with a reason.
#include "net/codes.h"
#include "net/protocol.h"

#include <gtest/gtest.h>

namespace {

// Both codes are twelve characters from the code alphabet, so a test that wants a bad code has to
// damage one on purpose.
const std::string JOIN = "0123456789AB";
const std::string WATCH = "ZYXWVTSRQPNM";

// A welcome whose keys all came from player 1's seat.
net::welcome welcome_of(net::role granted, std::uint32_t clock, const std::string &join,
                        const std::string &watch, std::uint32_t yours, net::bytes log) {
    net::welcome message;
    message.granted = granted;
    message.clock_value = clock;
    message.join_code = join;
    message.watch_code = watch;
    message.your_keys = yours;
    // The seats are sized from the log before the next line moves the log away; swapped, the size
    // would be read from a moved-from vector and the two lists could differ in length.
    message.log_seats.assign(log.size(), net::SEAT_1);
    message.log = std::move(log);
    // A watcher gets no seat, because the decoder refuses a watcher's welcome that has one.
    // Nothing here checks yours against the log or the codes against the role, which lets callers
    // build welcomes that must be refused.
    message.seats = granted == net::role::join ? net::SEAT_1 : 0;
    return message;
}

// Sends one message through the client codec and takes it out again as Decoded. Message is
// deduced, so callers name just the type they expect back. std::get throws when another type was
// decoded, so a mixed-up type byte fails the test as surely as a wrong field.
template <typename Decoded, typename Message>
Decoded round_trip_client(const Message &message) {
    const net::bytes wire = net::encode(net::client_message(message));
    std::string why;
    const auto back = net::decode_client(wire.data(), wire.size(), why);
    EXPECT_TRUE(back) << why;
    return std::get<Decoded>(*back);
}

// The server's twin of round_trip_client. The directions need a decoder each because the same type
// byte means different things: 3 opens a typed key from a client and a sequenced key from the
// server.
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
        net::hello{net::PROTOCOL_VERSION, 7, net::role::join, JOIN, 0xFEEDFACE12345678, 3});
    EXPECT_EQ(greeting.protocol, net::PROTOCOL_VERSION);
    EXPECT_EQ(greeting.game, 7);
    EXPECT_EQ(greeting.wanted, net::role::join);
    EXPECT_EQ(greeting.code, JOIN);
    EXPECT_EQ(greeting.token, 0xFEEDFACE12345678u);
    EXPECT_EQ(greeting.seats, net::BOTH_SEATS);
    EXPECT_EQ(round_trip_client<net::typed_key>(net::typed_key{255}).code, 255);
    const auto report = round_trip_client<net::digest>(net::digest{1234, 0x0123456789ABCDEFull});
    EXPECT_EQ(report.position, 1234u);
    EXPECT_EQ(report.hash, 0x0123456789ABCDEFull);
    round_trip_client<net::bye>(net::bye{});
}

TEST(Protocol, ServerMessagesSurviveTheWire) {
    // The clock value has its top bit set, so a signed or shortened field would show. The log
    // holds 0 and 255 to prove that a key may be any byte. Three keys of the client's own fit a
    // log of four; more than the log holds would be refused.
    net::welcome sent = welcome_of(net::role::join, 0xFEDCBA98u, JOIN, WATCH, 3, {13, 0, 255, 27});
    sent.log_seats = {1, 2, 3, 2};
    sent.seats = net::BOTH_SEATS;
    const auto got = round_trip_server<net::welcome>(sent);
    EXPECT_EQ(got.granted, net::role::join);
    EXPECT_EQ(got.clock_value, 0xFEDCBA98u);
    EXPECT_EQ(got.join_code, JOIN);
    EXPECT_EQ(got.watch_code, WATCH);
    EXPECT_EQ(got.your_keys, 3u);
    EXPECT_EQ(got.log, sent.log);
    EXPECT_EQ(got.log_seats, sent.log_seats);
    EXPECT_EQ(got.seats, net::BOTH_SEATS);
    // The remainder keeps the position below LOG_CAP whatever that constant is, since the decoder
    // refuses a position past any log.
    const auto key =
        round_trip_server<net::sequenced_key>(net::sequenced_key{40000 % net::LOG_CAP, 8, 2});
    EXPECT_EQ(key.position, 40000 % net::LOG_CAP);
    EXPECT_EQ(key.code, 8);
    EXPECT_EQ(key.seats, net::SEAT_2);
    const auto count = round_trip_server<net::status>(net::status{2, 5, 3});
    EXPECT_EQ(count.players, 2);
    EXPECT_EQ(count.watchers, 5);
    EXPECT_EQ(count.seats, net::BOTH_SEATS);
    const auto agreed =
        round_trip_server<net::agreed_digest>(net::agreed_digest{77, 0x0123456789ABCDEFull});
    EXPECT_EQ(agreed.position, 77u);
    EXPECT_EQ(agreed.hash, 0x0123456789ABCDEFull);
    const auto fault = round_trip_server<net::error>(net::error{net::fault::desync, "out of step"});
    EXPECT_EQ(fault.reason, net::fault::desync);
    EXPECT_EQ(fault.text, "out of step");
}

TEST(Protocol, AKeyIsAFewBytes) {
    // A typed key is its type byte and the code, two bytes. The sequenced one is type, four bytes
    // of position, code and seats: 1 + 4 + 1 + 1 = 7.
    EXPECT_EQ(net::encode(net::client_message(net::typed_key{65})).size(), 2u);
    EXPECT_EQ(net::encode(net::server_message(net::sequenced_key{3, 65, 1})).size(), 7u);
}

// Encodes a hello without regard to whether role and code fit each other. The encoder writes what
// it is given, so this can produce the hellos that the decoder has to refuse.
net::bytes with_code(net::role wanted, const std::string &code) {
    return net::encode(net::client_message(net::hello{net::PROTOCOL_VERSION, 1, wanted, code}));
}

TEST(Protocol, DamagedClientMessagesAreRefused) {
    net::bytes long_key = net::encode(net::client_message(net::typed_key{1}));
    long_key.push_back(0);
    net::bytes unknown_role = with_code(net::role::join, JOIN);
    // Byte 5 is the role: it follows the type byte, two bytes of protocol version and two of game
    // version.
    unknown_role[5] = 3;
    const net::bytes watcher_in_a_seat = net::encode(
        net::client_message(net::hello{net::PROTOCOL_VERSION, 1, net::role::watch, WATCH, 9, 1}));
    net::bytes far_digest = net::encode(net::client_message(net::digest{0, 0}));
    // Byte 1 is the highest byte of the big-endian position, so the position becomes 0x7F000000,
    // far past any log.
    far_digest[1] = 0x7F;
    // The rows written as bytes follow the hello's layout: type 1, protocol 0 2, game 0 1, role,
    // code length, code, eight bytes of token, seats. Thus {1, 0, 2, 0, 1, 0, 0, 1, 2, 3} stops
    // three bytes into the token. The server-only row {2, 0} opens with the welcome's type, which
    // no client may send.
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
        {"code length past the end", {1, 0, 2, 0, 1, 1, 12, 'A'}},
        {"hello without its token", {1, 0, 2, 0, 1, 0, 0, 1, 2, 3}},
        {"hello without its seats", {1, 0, 2, 0, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"seats a room has not", {1, 0, 2, 0, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 4}},
        {"a watcher asking for a seat", watcher_in_a_seat},
        {"over the size cap", net::bytes(net::CLIENT_MESSAGE_CAP + 1, 5)},
    };
    for (const auto &each : cases) {
        std::string why;
        EXPECT_FALSE(net::decode_client(each.wire.data(), each.wire.size(), why)) << each.name;
        // The reason must be filled in as well; a refusal that leaves why empty fails the test.
        EXPECT_FALSE(why.empty()) << each.name;
    }
}

TEST(Protocol, DamagedServerMessagesAreRefused) {
    net::bytes wrong_length =
        net::encode(net::server_message(welcome_of(net::role::join, 1, JOIN, WATCH, 0, {1, 2})));
    // The last byte is the seat of the second key, so the message still promises two keys but ends
    // one seat short.
    wrong_length.pop_back();
    const net::bytes watcher_with_join =
        net::encode(net::server_message(welcome_of(net::role::watch, 1, JOIN, WATCH, 0, {})));
    const net::bytes player_without_join =
        net::encode(net::server_message(welcome_of(net::role::join, 1, "", WATCH, 0, {})));
    net::bytes creator_role =
        net::encode(net::server_message(welcome_of(net::role::join, 1, JOIN, WATCH, 0, {})));
    // Byte 1 is the granted role, and 0 is create. A maker is welcomed with the join role, so a
    // welcome that grants create has to be made by hand.
    creator_role[1] = 0;
    const net::bytes more_mine_than_keys =
        net::encode(net::server_message(welcome_of(net::role::join, 1, JOIN, WATCH, 3, {1, 2})));
    const net::bytes watcher_with_keys =
        net::encode(net::server_message(welcome_of(net::role::watch, 1, "", WATCH, 1, {1, 2})));
    net::bytes far_key = net::encode(net::server_message(net::sequenced_key{0, 1, 1}));
    // The position takes bytes 1 to 4, highest first, so 0x80 in byte 2 makes it 0x00800000, which
    // is 8388608.
    far_key[2] = 0x80;
    net::bytes seatless_key = net::encode(net::server_message(net::sequenced_key{0, 1, 1}));
    // The seats are the last byte. Zero would be a key that nobody typed, and the decoder wants at
    // least one seat on every key.
    seatless_key.back() = 0;
    net::welcome seatless = welcome_of(net::role::join, 1, JOIN, WATCH, 0, {1, 2});
    // Seats are bits, 1 and 2, with 3 for both. A 4 names a seat that no room has.
    seatless.log_seats[1] = 4;
    net::welcome watcher_seated = welcome_of(net::role::watch, 1, "", WATCH, 0, {});
    watcher_seated.seats = net::SEAT_2;
    // The client-only row would be a valid digest if it came from a client: 1 + 4 + 8 = 13 bytes.
    // Its direction alone gets it refused. The short agreed digest has 12 bytes where 13 are
    // needed, and the error with a newline shows that the text is checked, not just its length.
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
        {"key from no seat", seatless_key},
        {"a log key from no seat", net::encode(net::server_message(seatless))},
        {"a watcher given a seat", net::encode(net::server_message(watcher_seated))},
        {"status over a room", {7, net::PLAYERS_PER_ROOM + 1, 0, 0}},
        {"status with seats a room has not", {7, 1, 0, 4}},
        {"short status", {7, 1, 0}},
        {"short agreed digest", {8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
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

// The wire as bytes: what a client of another build must send and read.
TEST(Protocol, EveryMessageHasItsBytes) {
    // Numbers go highest byte first: game 256 is 1, 0 and token 0x1234 ends in 0x12, 0x34. The 12
    // before the code is its length, and the closing 2 is the seat asked for. A change to any of
    // these bytes breaks clients already built, so it needs a new protocol version.
    const net::bytes hello = {1,   0,   2,   1,   0,   1, 12, '0', '1', '2', '3', '4',  '5',  '6',
                              '7', '8', '9', 'A', 'B', 0, 0,  0,   0,   0,   0,   0x12, 0x34, 2};
    EXPECT_EQ(net::encode(net::client_message(
                  net::hello{net::PROTOCOL_VERSION, 256, net::role::join, JOIN, 0x1234, 2})),
              hello);
    EXPECT_EQ(net::encode(net::client_message(net::typed_key{13})), (net::bytes{3, 13}));
    // Every byte of the position and hash is different, so a swapped or dropped byte cannot go
    // unseen.
    EXPECT_EQ(net::encode(net::client_message(net::digest{0x01020304, 0x05060708090A0B0Cull})),
              (net::bytes{4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(net::encode(net::client_message(net::bye{})), (net::bytes{5}));

    // Short codes keep the expected bytes readable; the encoder accepts them although the decoder
    // would not. The order is type, role, seats, clock, the two codes with their lengths, the
    // client's own key count, the log length, the whole log and then one seat for each key.
    net::welcome greeting = welcome_of(net::role::join, 0x0A0B0C0D, "", "", 1, {'x', 13});
    greeting.join_code = "AB";
    greeting.watch_code = "C";
    greeting.log_seats = {1, 2};
    greeting.seats = net::SEAT_2;
    EXPECT_EQ(net::encode(net::server_message(greeting)),
              (net::bytes{2, 1, 2, 0x0A, 0x0B, 0x0C, 0x0D, 2, 'A', 'B', 1, 'C',
                          0, 0, 0, 1,    0,    0,    0,    2, 'x', 13,  1, 2}));
    EXPECT_EQ(net::encode(net::server_message(net::sequenced_key{0x0102, 'a', 3})),
              (net::bytes{3, 0, 0, 1, 2, 'a', 3}));
    EXPECT_EQ(net::encode(net::server_message(net::status{2, 7, 1})), (net::bytes{7, 2, 7, 1}));
    EXPECT_EQ(net::encode(net::server_message(net::bye{})), (net::bytes{5}));
    // The 13 is host_left's number on the wire. Renumbering the faults would make clients already
    // built read the wrong reason.
    EXPECT_EQ(net::encode(net::server_message(net::error{net::fault::host_left, "ok"})),
              (net::bytes{6, 13, 2, 'o', 'k'}));
    EXPECT_EQ(net::encode(net::server_message(net::agreed_digest{9, 0x0102030405060708ull})),
              (net::bytes{8, 0, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// A page or program of the first protocol still gets its versions read, so
// the server can tell it in words to reload, in an error it can decode.
TEST(Protocol, AnOlderClientsHelloIsReadForItsVersions) {
    // Fifteen bytes: protocol 1, game 256, role, an empty code and a token, without the seats byte
    // that the present hello ends in. The same length under protocol 2 is refused as a hello
    // without its seats, so the decoder has to look at the version before it judges the rest.
    const net::bytes first_hello = {1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7};
    std::string why;
    const auto got = net::decode_client(first_hello.data(), first_hello.size(), why);
    ASSERT_TRUE(got) << why;
    EXPECT_EQ(std::get<net::hello>(*got).protocol, 1);
    EXPECT_EQ(std::get<net::hello>(*got).game, 256);
}

TEST(Codes, CarryTheirServersPrefixAndAreTypedInAnyCase) {
    // The prefix stands in front of the random part and is read back from the code itself, so a
    // client can work out the socket path from the code alone. A code without a prefix, or no code
    // at all, leads to plain /ws.
    const std::string prefixed = net::new_code("B7");
    EXPECT_TRUE(net::well_formed_code(prefixed));
    EXPECT_EQ(net::code_prefix(prefixed), "B7");
    EXPECT_EQ(net::room_path(prefixed), "/ws/B7");
    EXPECT_EQ(net::room_path(JOIN), "/ws");
    EXPECT_EQ(net::room_path(""), "/ws");
    EXPECT_TRUE(net::well_formed_prefix("ZZZZ"));
    EXPECT_FALSE(net::well_formed_prefix("ZZZZZ"));
    EXPECT_FALSE(net::well_formed_prefix("/"));
    EXPECT_FALSE(net::well_formed_code("ZZZZZ" + JOIN)) << "a prefix of five";
    // Dashes and spaces are dropped and letters raised, so a code may be typed in groups. Other
    // signs do not become a good code: with the exclamation mark kept it is outside the alphabet,
    // and with it dropped only eleven characters would be left.
    EXPECT_EQ(net::normal_code("01234-56789 ab"), JOIN);
    EXPECT_FALSE(net::well_formed_code(net::normal_code("0123456789a!")));
}

TEST(Codes, AreFreshWellFormedAndComparedWhole) {
    const std::string first = net::new_code();
    const std::string second = net::new_code();
    EXPECT_TRUE(net::well_formed_code(first));
    EXPECT_TRUE(net::well_formed_code(second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(net::same_code(first, first));
    std::string last_differs = first;
    // Changes the last character to another one of the alphabet, whichever it was. A comparison
    // that stopped early would take the two codes for the same.
    last_differs.back() = last_differs.back() == '0' ? '1' : '0';
    EXPECT_FALSE(net::same_code(first, last_differs));
    EXPECT_FALSE(net::same_code(first, first.substr(0, net::CODE_LENGTH - 1)));
    EXPECT_FALSE(net::same_code("", first));
}

} // namespace
