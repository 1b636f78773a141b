// Unsigned LEB128 integers (seven bits a byte, low first) and the zigzag map
// that gives small signed values short codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace record {

void put_varint(std::string &out, std::uint64_t value);

enum class varint_read { ok, truncated, malformed };

// Reads one varint at bytes[pos] and moves `pos` past it. Malformed: longer
// than ten bytes, over 64 bits, or a needless trailing zero byte (so that each
// value has exactly one code).
varint_read get_varint(std::string_view bytes, std::size_t &pos, std::uint64_t &value);

inline std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0);
}
inline std::int64_t unzigzag(std::uint64_t code) {
    return static_cast<std::int64_t>(code >> 1) ^ -static_cast<std::int64_t>(code & 1);
}

} // namespace record
