// The messages between a client and the sequencer, and their binary form.
// Each message is one WebSocket binary frame: a type byte, then fixed fields in
// network byte order. Every decoder checks every field and the exact length.
#pragma once

#include "versions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace net {

constexpr std::uint16_t PROTOCOL_VERSION = versions::PROTOCOL;
// The game's behaviour: two clients of different game versions would go out
// of step, so they never share a room.
constexpr std::uint16_t GAME_VERSION = versions::GAME_NUMBER;

// A game version as the hello carries it, shown as MAJOR.MINOR.
inline std::string game_version_name(std::uint16_t number) {
    return std::to_string(number >> 8) + "." + std::to_string(number & 0xFF);
}

constexpr std::size_t LOG_CAP = 32768;                       // keys in one room's log
constexpr std::size_t CLIENT_MESSAGE_CAP = 64;               // the largest is a hello
constexpr std::size_t SERVER_MESSAGE_CAP = 64 + 2 * LOG_CAP; // the largest is a welcome
constexpr std::size_t ERROR_TEXT_CAP = 160;
constexpr int PLAYERS_PER_ROOM = 3; // one a seat (or one in both), and a maker in none
constexpr int WATCHERS_PER_ROOM = 32;
constexpr std::size_t TOKENS_PER_ROOM = 256; // players a room remembers, over its life

using bytes = std::vector<std::uint8_t>;

enum class role : std::uint8_t { create = 0, join = 1, watch = 2 };

// A room's two seats as a set: player 1's (the maker's), player 2's (the
// joiner's), or both, held by one client. Every key of the log carries the
// seats of the client that typed it.
constexpr std::uint8_t SEAT_1 = 1;
constexpr std::uint8_t SEAT_2 = 2;
constexpr std::uint8_t BOTH_SEATS = SEAT_1 | SEAT_2;

enum class fault : std::uint8_t {
    version_mismatch = 1,
    wrong_code = 2,
    room_full = 3,
    server_full = 4,
    desync = 5,
    too_large = 6,
    flood = 7,
    malformed = 8,
    timeout = 9,
    log_full = 10,
    not_a_player = 11,
    wrong_server = 12, // the code's prefix names another server
    host_left = 13,    // the maker said goodbye: the room ends for all
};
constexpr std::uint8_t LAST_FAULT = 13;

// ---- from a client ----
struct hello {
    std::uint16_t protocol = PROTOCOL_VERSION;
    std::uint16_t game = GAME_VERSION;
    role wanted = role::create;
    std::string code; // empty to create a room, else a join or watch code
    // Random, kept by the client across its reconnects: the room counts the
    // keys it received from each token, so a client that comes back knows
    // which of its keys were lost with the link.
    std::uint64_t token = 0;
    // The seats asked for: none lets a maker sit in no seat and a joiner take
    // the first one free; a joiner's token that held seats gets them back.
    std::uint8_t seats = 0;
};
struct typed_key {
    std::uint8_t code = 0;
};
// The client's picture, console and random state when the game waited for key `position`.
struct digest {
    std::uint32_t position = 0;
    std::uint64_t hash = 0;
};
struct bye {};

// ---- from the sequencer ----
struct welcome {
    role granted = role::join;     // join (a player) or watch
    std::uint32_t clock_value = 0; // what time() returns in every copy of the game
    std::string join_code;         // empty for a watcher
    std::string watch_code;
    std::uint32_t your_keys = 0; // how many keys the room has from the hello's token
    bytes log;                   // every key so far
    bytes log_seats;             // the seats each key of the log came from
    std::uint8_t seats = 0;      // the seats granted (none for a watcher)
};
struct sequenced_key {
    std::uint32_t position = 0; // its place in the log, from 0
    std::uint8_t code = 0;
    std::uint8_t seats = SEAT_1; // who typed it
};
struct status {
    std::uint8_t players = 0;
    std::uint8_t watchers = 0;
    std::uint8_t seats = 0; // the seats whose holder is in the room now
};
// The players' digest at key `position`, which both players reported alike:
// a watcher whose own differs knows its copy, not the room's, went astray.
struct agreed_digest {
    std::uint32_t position = 0;
    std::uint64_t hash = 0;
};
struct error {
    fault reason = fault::malformed;
    std::string text; // printable ASCII, one line
};

using client_message = std::variant<hello, typed_key, digest, bye>;
using server_message = std::variant<welcome, sequenced_key, status, bye, error, agreed_digest>;

bytes encode(const client_message &message);
bytes encode(const server_message &message);

// The message in `data`, or nothing with a one-line reason in `why`.
std::optional<client_message> decode_client(const std::uint8_t *data, std::size_t size,
                                            std::string &why);
std::optional<server_message> decode_server(const std::uint8_t *data, std::size_t size,
                                            std::string &why);

} // namespace net
