// Eight pixels at a time through a multiply-rotate mix: fast enough to run at
// every key wait of a late joiner's catch-up (a whole screen in tens of µs).
#include "machine_digest.h"

#include "platform/framebuffer.h"
#include "platform/machine_state.h"

#include <cstring>

namespace netplay {

namespace {
constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
    hash ^= word * MULTIPLIER;
    hash = (hash << 27) | (hash >> 37);
    return hash * 5 + 0x52DCE729u;
}
} // namespace

std::uint64_t machine_digest() {
    const pc::framebuffer &screen = pc::screen();
    std::uint64_t hash = 0x6A09E667F3BCC908ull;
    static_assert(sizeof screen.pixels % 8 == 0, "the screen is whole words");
    for (std::size_t at = 0; at < sizeof screen.pixels; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, screen.pixels.data() + at, 8);
        hash = mix(hash, word);
    }
    const pc::console_cursor cursor = pc::console_position();
    hash = mix(hash, static_cast<std::uint64_t>(cursor.column) << 32 |
                         static_cast<std::uint32_t>(cursor.row));
    return mix(hash, pc::random_state());
}

} // namespace netplay
