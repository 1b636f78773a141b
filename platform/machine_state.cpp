// The digest of the picture, the console's cursor and the random state: eight
// pixels at a time through a multiply-rotate mix, fast enough for every key
// wait of a late joiner's catch-up (a whole screen in tens of microseconds).
#include "machine_state.h"

#include "framebuffer.h"
#include "internal.h"

#include <cstring>

namespace pc {

namespace {
constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
    hash ^= word * MULTIPLIER;
    hash = (hash << 27) | (hash >> 37);
    return hash * 5 + 0x52DCE729u;
}
} // namespace

std::uint64_t machine_digest() {
    const framebuffer &shown = screen();
    std::uint64_t hash = 0x6A09E667F3BCC908ull;
    static_assert(sizeof shown.pixels % 8 == 0, "the screen is whole words");
    for (std::size_t at = 0; at < sizeof shown.pixels; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, shown.pixels.data() + at, 8); // every target is little-endian
        hash = mix(hash, word);
    }
    const console_cursor now = cursor();
    hash = mix(hash,
               static_cast<std::uint64_t>(now.column) << 32 | static_cast<std::uint32_t>(now.row));
    return mix(hash, random_state());
}

} // namespace pc
