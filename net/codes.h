// Room codes: unguessable strings from the operating system's random source,
// and a comparison whose time does not depend on where two codes differ.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// Twelve characters of a 32-letter alphabet without look-alikes: 60 random bits,
// after a prefix of up to four of the same letters naming the server that holds
// the room, so a proxy in front of several can route by the path.
constexpr std::size_t CODE_LENGTH = 12;
constexpr std::size_t CODE_PREFIX_CAP = 4;

// A fresh code read from the OS (getrandom) after `prefix`; throws
// std::runtime_error if it fails.
std::string new_code(std::string_view prefix = {});

// True when `prefix` could start a code: at most four letters of the alphabet.
bool well_formed_prefix(std::string_view prefix);

// The server's part of a well-formed code, empty when it has none.
std::string_view code_prefix(std::string_view code);

// The WebSocket path a client asks for to reach the code's room: /ws/PREFIX,
// or /ws for a code without a prefix and for a new room.
std::string room_path(std::string_view code);

// A code as a person may type it (any case, spaces or dashes between groups)
// in the form the server compares.
std::string normal_code(std::string_view typed);

// 64 random bits from the OS; throws std::runtime_error if it fails.
std::uint64_t random_token();

// True when `code` has the length and the letters of a code, prefix and all.
bool well_formed_code(std::string_view code);

// Equal length and bytes, in time that depends only on the length.
bool same_code(std::string_view a, std::string_view b);

} // namespace net
