// The simplest primitives: the whole screen, one pixel, one clipped row.
#include "raster.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pc {

// Writes colours straight into the framebuffer's rows and reports the rows to it as changed.
// Pixels and spans off the screen are clipped here, so callers may pass any coordinates.
void clear_screen(framebuffer &fb) {
    std::memset(fb.pixels.data(), 0, fb.pixels.size());
    fb.mark_all();
}

void draw_pixel(framebuffer &fb, int x, int y, std::uint8_t colour) {
    if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) {
        fb.row(y)[x] = colour;
        fb.mark_rows(y, y);
    }
}

void draw_span(framebuffer &fb, std::int64_t y, std::int64_t x1, std::int64_t x2,
               std::uint8_t colour) {
    fb.mark_rows(y, y);
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y < 0 || y >= SCREEN_HEIGHT || x2 < 0 || x1 >= SCREEN_WIDTH) {
        return;
    }
    // Clipping comes before narrowing to int, so distant 64-bit ends cannot wrap: x1 = -5 and x2 =
    // 3 fill columns 0 to 3.
    const auto left = static_cast<int>(std::max<std::int64_t>(x1, 0));
    const auto right = static_cast<int>(std::min<std::int64_t>(x2, SCREEN_WIDTH - 1));
    std::memset(fb.row(static_cast<int>(y)) + left, colour,
                static_cast<std::size_t>(right - left + 1));
}

} // namespace pc
