// The one screen: 640 x 480 palette indices, shared by the graphics calls and
// the console text cells. Back ends only read it to present it.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

struct framebuffer {
    std::array<std::uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> pixels{};
    // Set by every drawing call; a back end clears it once it has presented.
    bool changed = true;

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
