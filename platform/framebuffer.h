// The one screen: 640 x 480 palette indices, shared by the graphics calls and
// the console text cells, with the rows changed since it was last presented.
// Back ends only read it, when the platform hands it to them to present.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace pc {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

struct framebuffer {
    std::array<std::uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> pixels{};
    // The rows that may differ from the last picture presented (none when
    // first > last). Drawing calls widen them; presenting empties them.
    int first_changed = 0;
    int last_changed = SCREEN_HEIGHT - 1;

    // Rows `first`..`last` (either may lie off the screen) may have changed.
    void mark_rows(long long first, long long last) {
        if (last < 0 || first >= SCREEN_HEIGHT || first > last) {
            return;
        }
        first_changed = std::min(first_changed, static_cast<int>(std::max(first, 0LL)));
        last_changed =
            std::max(last_changed, static_cast<int>(std::min<long long>(last, SCREEN_HEIGHT - 1)));
    }
    void mark_all() { mark_rows(0, SCREEN_HEIGHT - 1); }
    bool changed() const { return first_changed <= last_changed; }
    void forget_changes() {
        first_changed = SCREEN_HEIGHT;
        last_changed = -1;
    }

    std::uint8_t *row(int y) { return pixels.data() + y * SCREEN_WIDTH; }
    const std::uint8_t *row(int y) const { return pixels.data() + y * SCREEN_WIDTH; }
    std::uint8_t at(int x, int y) const { return pixels[y * SCREEN_WIDTH + x]; }
};

// The standard EGA/VGA colours as 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> PALETTE_RGB = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

framebuffer &screen();

} // namespace pc
