// Placeholder until the primitives land: pixels and lines only.
#include "raster.h"

#include <cstring>
#include <cstdlib>
#include <utility>

namespace pc {

void clear_screen(framebuffer &fb) {
    std::memset(fb.pixels.data(), 0, fb.pixels.size());
    fb.changed = true;
}

void draw_pixel(framebuffer &fb, int x, int y, std::uint8_t colour) {
    if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) {
        fb.row(y)[x] = colour;
        fb.changed = true;
    }
}

void draw_line(framebuffer &, int, int, int, int, std::uint8_t) {}
void draw_filled_ellipse(framebuffer &, int, int, int, int, std::uint8_t, std::uint8_t) {}
void flood_fill(framebuffer &, int, int, std::uint8_t, std::uint8_t) {}

} // namespace pc
