// Writing and reading LEB128 varints.
#include "varint.h"

namespace record {

void put_varint(std::string &out, std::uint64_t value) {
    // The last byte is written outside the loop, so 0 still gets one byte. 300 becomes 0xAC 0x02.
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

varint_read get_varint(std::string_view bytes, std::size_t &pos, std::uint64_t &value) {
    value = 0;
    for (int index = 0; index < 10; ++index) {
        if (pos >= bytes.size()) {
            return varint_read::truncated;
        }
        const auto byte = static_cast<unsigned char>(bytes[pos++]);
        const std::uint64_t bits = byte & 0x7F;
        // Nine bytes fill 63 bits, so the tenth has room for bit 63 alone.
        if (index == 9 && bits > 1) {
            return varint_read::malformed; // past 64 bits
        }
        value |= bits << (7 * index);
        if ((byte & 0x80) == 0) {
            // A final zero byte adds nothing: 0x80 0x00 would be a second code for 0.
            return index > 0 && byte == 0 ? varint_read::malformed : varint_read::ok;
        }
    }
    return varint_read::malformed;
}

} // namespace record
