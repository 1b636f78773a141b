// Icons: the game's own pictures cropped and scaled into application icons.
// This part is the scaling: a square of RGBA pixels resized by a box filter.
#pragma once

#include "image/rgba_picture.h"

#include <cstdint>

namespace icons {

using image::rgba_picture;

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
