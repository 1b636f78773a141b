// Filled ellipses: the inside is the ellipse whose radii are half a pixel
// larger than asked, the outline the edge of the ellipse of the exact radii,
// both found row by row in exact integers. The half-pixel fringe of fill left
// outside the outline is what lets a cloud's dark shadow show under its body.
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pc {

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

// Large enough for any radius the game's 16-bit numbers can hold, small
// enough that every product below fits in 64 bits.
constexpr i64 LARGEST_RADIUS = 32767;

i64 magnitude(i64 value) { return value < 0 ? -value : value; }

u64 integer_sqrt(u64 n) {
    u64 root = std::min<u64>(static_cast<u64>(std::sqrt(static_cast<double>(n))), 0xFFFFFFFFu);
    while (root * root > n) {
        --root;
    }
    while (root < 0xFFFFFFFFu && (root + 1) * (root + 1) <= n) {
        ++root;
    }
    return root;
}

// The half-widths of both ellipses on the rows at distance dy >= 0 from the
// centre: the largest |dx| inside, or -1 beyond the last row.
class ellipse_rows {
  public:
    ellipse_rows(i64 xradius, i64 yradius) : xradius_(xradius), yradius_(yradius) {}

    // Filled: (dx / (rx + 1/2))^2 + (dy / (ry + 1/2))^2 <= 1, that is
    // 4 dx^2 B^2 <= A^2 (B^2 - 4 dy^2) with A = 2 rx + 1 and B = 2 ry + 1.
    i64 fill_width(i64 dy) const {
        if (dy > yradius_) {
            return -1;
        }
        const u64 a = static_cast<u64>(2 * xradius_ + 1), b = static_cast<u64>(2 * yradius_ + 1);
        const u64 d = static_cast<u64>(dy);
        return static_cast<i64>(integer_sqrt(a * a * (b * b - 4 * d * d)) / (2 * b));
    }

    // Outlined: (dx / rx)^2 + (dy / ry)^2 <= 1, that is dx^2 ry^2 <= rx^2 (ry^2 - dy^2).
    // With a zero radius it is the line the filled set also is.
    i64 outline_width(i64 dy) const {
        if (dy > yradius_) {
            return -1;
        }
        if (yradius_ == 0) {
            return xradius_;
        }
        const u64 rx = static_cast<u64>(xradius_), ry = static_cast<u64>(yradius_);
        const u64 d = static_cast<u64>(dy);
        return static_cast<i64>(integer_sqrt(rx * rx * (ry * ry - d * d)) / ry);
    }

  private:
    i64 xradius_, yradius_;
};

// Walks one of the half-widths down the rows. Rows are visited at growing
// distance from the centre, where the width can only shrink, so a row costs a
// comparison or two instead of a square root.
class width_walker {
  public:
    enum class kind { fill, outline };
    width_walker(const ellipse_rows &rows, kind which, i64 xradius, i64 yradius, i64 dy)
        : which_(which), xradius_(xradius), yradius_(yradius),
          width_(which == kind::fill ? rows.fill_width(dy) : rows.outline_width(dy)) {}

    // The half-width at distance dy, which is never less than at the last call.
    i64 at(i64 dy) {
        if (dy > yradius_) {
            return width_ = -1;
        }
        while (width_ >= 0 && !inside(width_, dy)) {
            --width_;
        }
        return width_;
    }

  private:
    bool inside(i64 dx, i64 dy) const {
        const u64 x = static_cast<u64>(dx), d = static_cast<u64>(dy);
        if (which_ == kind::fill) {
            const u64 a = static_cast<u64>(2 * xradius_ + 1),
                      b = static_cast<u64>(2 * yradius_ + 1);
            return 4 * x * x * b * b <= a * a * (b * b - 4 * d * d);
        }
        if (yradius_ == 0) {
            return dx <= xradius_;
        }
        const u64 rx = static_cast<u64>(xradius_), ry = static_cast<u64>(yradius_);
        return x * x * ry * ry <= rx * rx * (ry * ry - d * d);
    }

    kind which_;
    i64 xradius_, yradius_;
    i64 width_;
};

// Columns from..to of `line` in `colour`, clipped to low..high.
void paint(std::uint8_t *line, i64 from, i64 to, i64 low, i64 high, std::uint8_t colour) {
    from = std::max(from, low);
    to = std::min(to, high);
    if (from <= to) {
        std::memset(line + from, colour, static_cast<std::size_t>(to - from + 1));
    }
}

// One row of the shape, each pixel written once: the fringe of fill outside the
// outline, the outline from |dx| = inner to outer on each side, the fill between;
// a row with inner 0 is outline throughout. The row is clipped once.
void draw_row(framebuffer &fb, i64 x, i64 y, i64 fill_width, i64 inner, i64 outer,
              std::uint8_t outline, std::uint8_t fill) {
    const i64 low = std::max<i64>(x - fill_width, 0);
    const i64 high = std::min<i64>(x + fill_width, SCREEN_WIDTH - 1);
    if (y < 0 || y >= SCREEN_HEIGHT || low > high) {
        return;
    }
    std::uint8_t *line = fb.row(static_cast<int>(y));
    paint(line, x - fill_width, x - outer - 1, low, high, fill);
    paint(line, x + outer + 1, x + fill_width, low, high, fill);
    if (inner <= 0) {
        paint(line, x - outer, x + outer, low, high, outline);
        return;
    }
    paint(line, x - outer, x - inner, low, high, outline);
    paint(line, x + inner, x + outer, low, high, outline);
    paint(line, x - inner + 1, x + inner - 1, low, high, fill);
}

} // namespace

void draw_filled_ellipse(framebuffer &fb, int x, int y, int xradius, int yradius,
                         std::uint8_t outline, std::uint8_t fill) {
    const i64 rx = std::min(magnitude(xradius), LARGEST_RADIUS);
    const i64 ry = std::min(magnitude(yradius), LARGEST_RADIUS);
    fb.mark_rows(y - ry - 1, y + ry + 1); // the outline reaches half a pixel past ry
    const ellipse_rows rows(rx, ry);
    // The rows at distance d above and below the centre share their spans; visit
    // only the distances that put one of them on the screen.
    i64 nearest = ry + 1, farthest = -1;
    auto include = [&](i64 from, i64 to) {
        from = std::max<i64>(from, 0);
        to = std::min(to, ry);
        if (from <= to) {
            nearest = std::min(nearest, from);
            farthest = std::max(farthest, to);
        }
    };
    include(i64{y} - (SCREEN_HEIGHT - 1), y);
    include(-i64{y}, SCREEN_HEIGHT - 1 - i64{y});
    if (nearest > farthest) {
        return;
    }
    using kind = width_walker::kind;
    width_walker fill_widths(rows, kind::fill, rx, ry, nearest);
    width_walker outline_widths(rows, kind::outline, rx, ry, nearest);
    width_walker next_outline_widths(rows, kind::outline, rx, ry, nearest + 1);
    for (i64 d = nearest; d <= farthest; ++d) {
        // The outline is the edge of the exact ellipse: the pixels with a
        // neighbour outside it, beside them or on the next row away from the centre.
        const i64 outer = outline_widths.at(d);
        const i64 inner = std::min(next_outline_widths.at(d + 1) + 1, outer);
        const i64 fill_width = fill_widths.at(d);
        draw_row(fb, x, y - d, fill_width, inner, outer, outline, fill);
        if (d != 0) {
            draw_row(fb, x, y + d, fill_width, inner, outer, outline, fill);
        }
    }
}

} // namespace pc
