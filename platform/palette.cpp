// Palette conversion for presenting. Eight indices are read as one word and
// looked up two at a time in a table of all 256 pairs, so a whole screen
// costs a quarter as many loads and 8-byte stores as pixels; the table is
// rebuilt only when the colours change.
#include "palette.h"

#include <cstring>

namespace pc {

namespace {

struct pixel_pair {
    std::uint32_t first;
    std::uint32_t second;
};

// The table of pairs for the colours last asked for: entry a | b << 4 holds
// the colours of index a followed by index b.
struct pair_table {
    std::array<std::uint32_t, 16> colours{};
    std::array<pixel_pair, 256> pairs{};
    bool built = false;

    const std::array<pixel_pair, 256> &for_colours(const std::array<std::uint32_t, 16> &lookup) {
        if (!built || lookup != colours) {
            colours = lookup;
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                pairs[i] = {lookup[i & 15], lookup[i >> 4]};
            }
            built = true;
        }
        return pairs;
    }
};

// Eight indices with byte k holding index k, whatever the machine's byte order.
std::uint64_t eight_indices(const std::uint8_t *from) {
    std::uint64_t eight;
    std::memcpy(&eight, from, sizeof eight);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    eight = __builtin_bswap64(eight);
#endif
    return eight & 0x0F0F0F0F0F0F0F0Full;
}

} // namespace

void convert_palette(const std::uint8_t *from, std::size_t count,
                     const std::array<std::uint32_t, 16> &lookup, std::uint32_t *out) {
    static thread_local pair_table table;
    const pixel_pair *pairs = table.for_colours(lookup).data();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight = eight_indices(from + i);
        // Now byte 2k holds index 2k | index 2k + 1 << 4: the pair's entry.
        eight |= eight >> 4;
        // All four loads before the stores: a store to `out` could alias the table.
        std::uint64_t converted[4];
        for (int k = 0; k < 4; ++k) {
            std::memcpy(&converted[k], &pairs[(eight >> (16 * k)) & 0xFF], sizeof(pixel_pair));
        }
        for (int k = 0; k < 4; ++k) {
            std::memcpy(out + i + 2 * k, &converted[k], sizeof(pixel_pair));
        }
    }
    for (; i < count; ++i) {
        out[i] = lookup[from[i] & 15u];
    }
}

void convert_palette(const framebuffer &fb, const std::array<std::uint32_t, 16> &lookup,
                     std::uint32_t *out) {
    convert_palette(fb.pixels.data(), fb.pixels.size(), lookup, out);
}

} // namespace pc
