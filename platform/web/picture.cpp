// Presenting the screen: palette indices to RGBA pixels on the heap, which the
// page's canvas takes whole with putImageData.
#include "platform/framebuffer.h"
#include "platform/palette.h"
#include "web_backend.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

namespace {

EM_JS(void, put_picture, (const std::uint8_t *rgba, int width, int height), {
    Module.skyhurlersPresent(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

// The 16 colours as RGBA bytes in memory order, opaque.
constexpr std::array<std::uint32_t, 16> rgba_table() {
    std::array<std::uint32_t, 16> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t rgb = pc::PALETTE_RGB[i];
        const std::uint32_t red = (rgb >> 16) & 0xFF;
        const std::uint32_t green = (rgb >> 8) & 0xFF;
        const std::uint32_t blue = rgb & 0xFF;
        table[i] = 0xFF000000u | (blue << 16) | (green << 8) | red;
    }
    return table;
}

constexpr std::array<std::uint32_t, 16> RGBA = rgba_table();

std::array<std::uint32_t, pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT> picture;

} // namespace

namespace pc {

void present_if_changed() {
    framebuffer &shown = screen();
    if (!shown.changed) {
        return;
    }
    convert_palette(shown, RGBA, picture.data());
    shown.changed = false;
    put_picture(reinterpret_cast<const std::uint8_t *>(picture.data()), SCREEN_WIDTH,
                SCREEN_HEIGHT);
}

} // namespace pc
