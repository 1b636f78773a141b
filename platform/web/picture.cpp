// Presenting the screen: the changed rows' palette indices to RGBA pixels on
// the heap, which the page's canvas takes with putImageData.
#include "backend.h"
#include "platform/framebuffer.h"
#include "platform/palette.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

namespace {

// Rows first..last of the picture, from the start of row `first`.
EM_JS(void, put_rows, (const std::uint8_t *rgba, int width, int first, int count), {
    Module.skyhurlersPresent(HEAPU8.subarray(rgba, rgba + width * count * 4), width, first, count);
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

namespace pc::web {

void backend::present(const framebuffer &screen, int first_row, int last_row) {
    const int count = last_row - first_row + 1;
    std::uint32_t *rows = picture.data() + first_row * SCREEN_WIDTH;
    convert_palette(screen.row(first_row), static_cast<std::size_t>(count) * SCREEN_WIDTH, RGBA,
                    rows);
    put_rows(reinterpret_cast<const std::uint8_t *>(rows), SCREEN_WIDTH, first_row, count);
}

} // namespace pc::web
