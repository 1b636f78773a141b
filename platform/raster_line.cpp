// Lines: Bresenham along the longer axis, clipped before the walk so that a
// line from far off the screen costs no more than the part that shows.
#include "raster.h"

#include <algorithm>
#include <utility>

namespace pc {

namespace {

using i64 = std::int64_t;

i64 magnitude(i64 value) { return value < 0 ? -value : value; }

// Walks a line whose major coordinate runs from `start` to `start + length`
// (length > 0) and whose minor coordinate moves `minor_length` (<= length) in
// direction `minor_step`. At step t the minor coordinate is
// minor_start + minor_step * round(t * minor_length / length), halves rounded
// up. Only steps with the major coordinate in 0 .. major_limit - 1 are walked;
// the closed form gives the first of them exactly, however far off it starts.
template <typename Plot>
void walk(i64 start, i64 length, i64 minor_start, i64 minor_step, i64 minor_length, i64 major_limit,
          Plot plot) {
    const i64 first = std::max<i64>(0, -start);
    const i64 last = std::min<i64>(length, major_limit - 1 - start);
    if (first > last) {
        return;
    }
    // round(p / L) with p = first * minor_length, split so nothing overflows:
    // first is at most 2^31 (start is an int) and minor_length below 2^32.
    const i64 product = first * minor_length;
    const i64 whole = product / length;
    const i64 twice_rest = 2 * (product % length) + length;
    const i64 denominator = 2 * length;
    i64 minor = whole + twice_rest / denominator;
    i64 error = twice_rest % denominator;
    for (i64 t = first; t <= last; ++t) {
        plot(start + t, minor_start + minor_step * minor);
        error += 2 * minor_length;
        if (error >= denominator) {
            error -= denominator;
            ++minor;
        }
    }
}

void draw_column(framebuffer &fb, i64 x, i64 y1, i64 y2, std::uint8_t colour) {
    if (x < 0 || x >= SCREEN_WIDTH) {
        return;
    }
    const i64 top = std::max<i64>(std::min(y1, y2), 0);
    const i64 bottom = std::min<i64>(std::max(y1, y2), SCREEN_HEIGHT - 1);
    for (i64 y = top; y <= bottom; ++y) {
        fb.row(static_cast<int>(y))[x] = colour;
    }
}

} // namespace

void draw_line(framebuffer &fb, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    fb.mark_rows(std::min(y1, y2), std::max(y1, y2));
    i64 ax = x1, ay = y1, bx = x2, by = y2;
    const i64 dx = magnitude(bx - ax);
    const i64 dy = magnitude(by - ay);
    const bool x_major = dx >= dy;
    // Normalised: mostly-horizontal lines run rightward, the others downward,
    // so both orders of the end points give the same pixels.
    if (x_major ? ax > bx : ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (dy == 0) {
        draw_span(fb, ay, ax, bx, colour);
        return;
    }
    if (dx == 0) {
        draw_column(fb, ax, ay, by, colour);
        return;
    }
    auto plot = [&fb, colour](i64 x, i64 y) {
        if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) {
            fb.row(static_cast<int>(y))[x] = colour;
        }
    };
    if (x_major) {
        walk(ax, dx, ay, by > ay ? 1 : -1, dy, SCREEN_WIDTH, plot);
    } else {
        walk(ay, dy, ax, bx > ax ? 1 : -1, dx, SCREEN_HEIGHT,
             [&plot](i64 y, i64 x) { plot(x, y); });
    }
}

} // namespace pc
