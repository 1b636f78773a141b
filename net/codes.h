// Room codes: unguessable strings from the operating system's random source,
// and a comparison whose time does not depend on where two codes differ.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// Twelve characters of a 32-letter alphabet without look-alikes: 60 random bits.
constexpr std::size_t CODE_LENGTH = 12;

// A fresh code read from the OS (getrandom); throws std::runtime_error if it fails.
std::string new_code();

// 64 random bits from the OS; throws std::runtime_error if it fails.
std::uint64_t random_token();

// True when `code` has the length and the letters of a code.
bool well_formed_code(std::string_view code);

// Equal length and bytes, in time that depends only on the length.
bool same_code(std::string_view a, std::string_view b);

} // namespace net
