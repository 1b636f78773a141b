// Icons: the game's own pictures cropped and scaled into application icons.
// This part is the scaling: a square of RGBA pixels resized by a box filter.
#pragma once

#include <cstdint>
#include <vector>

namespace icons {

// A picture of 0xRRGGBBAA pixels, row after row.
struct rgba_picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The square of `side` pixels whose top left corner is (x, y); the caller
// checks that it lies inside `picture`.
rgba_picture crop(const rgba_picture &picture, int x, int y, int side);

// Every pixel of `colour` made fully transparent, so the icon has no background.
void make_transparent(rgba_picture &picture, std::uint32_t colour);

// `square` resized to `size` x `size`: each new pixel is the average of the
// source area it covers, weighted by coverage and by alpha, in whole numbers
// so that the icons are the same on every machine. Whole-multiple enlargements
// repeat pixels exactly; reductions blend them.
rgba_picture box_scale(const rgba_picture &square, int size);

} // namespace icons
