// CRC-32 from a table of the 256 byte remainders, built once.
#include "crc32.h"

#include <array>

namespace record {

namespace {

// Entry n is the remainder of the single byte n after eight shifts, low bit first, so crc32 can
// take a byte per step.
std::array<std::uint32_t, 256> make_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

} // namespace

std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = make_table();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The register's low byte, mixed with the input byte, picks the entry; the cast keeps
        // bytes above 127 from sign-extending.
        c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

} // namespace record
