// The box filter in exact integer arithmetic: a source pixel j covers
// [j * size, (j + 1) * size) and a new pixel i covers [i * side, (i + 1) * side)
// in units of 1 / (side * size) of the picture, so every overlap is a whole number.
#include "box_scale.h"

#include <algorithm>

namespace icons {

namespace {

struct overlap {
    int source; // the source pixel
    long weight;
};

// For each new pixel along one axis, the source pixels it covers and how much.
std::vector<std::vector<overlap>> axis_overlaps(int side, int size) {
    std::vector<std::vector<overlap>> result(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        const long begin = static_cast<long>(i) * side;
        const long end = begin + side;
        for (int j = static_cast<int>(begin / size); j < side && static_cast<long>(j) * size < end;
             ++j) {
            const long weight = std::min(end, static_cast<long>(j + 1) * size) -
                                std::max(begin, static_cast<long>(j) * size);
            if (weight > 0) {
                result[static_cast<std::size_t>(i)].push_back({j, weight});
            }
        }
    }
    return result;
}

std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xffu; }

// Rounded division of non-negative whole numbers.
std::uint64_t divide(std::uint64_t value, std::uint64_t by) { return (value + by / 2) / by; }

} // namespace

rgba_picture crop(const rgba_picture &picture, int x, int y, int side) {
    rgba_picture square;
    square.width = side;
    square.height = side;
    square.pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            square.pixels.push_back(picture.at(x + column, y + row));
        }
    }
    return square;
}

void make_transparent(rgba_picture &picture, std::uint32_t colour) {
    for (std::uint32_t &pixel : picture.pixels) {
        if ((pixel >> 8) == (colour >> 8)) {
            pixel = 0;
        }
    }
}

rgba_picture box_scale(const rgba_picture &square, int size) {
    const int side = square.width;
    const std::vector<std::vector<overlap>> overlaps = axis_overlaps(side, size);
    const std::uint64_t area = static_cast<std::uint64_t>(side) * static_cast<std::uint64_t>(side);
    rgba_picture scaled;
    scaled.width = size;
    scaled.height = size;
    scaled.pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (const std::vector<overlap> &rows : overlaps) {
        for (const std::vector<overlap> &columns : overlaps) {
            std::uint64_t red = 0, green = 0, blue = 0, alpha = 0;
            for (const overlap &row : rows) {
                for (const overlap &column : columns) {
                    const std::uint32_t pixel = square.at(column.source, row.source);
                    const std::uint64_t weight =
                        static_cast<std::uint64_t>(row.weight * column.weight) * channel(pixel, 0);
                    red += weight * channel(pixel, 24);
                    green += weight * channel(pixel, 16);
                    blue += weight * channel(pixel, 8);
                    alpha += weight;
                }
            }
            std::uint32_t pixel = 0;
            if (alpha > 0) {
                pixel = static_cast<std::uint32_t>(divide(red, alpha)) << 24 |
                        static_cast<std::uint32_t>(divide(green, alpha)) << 16 |
                        static_cast<std::uint32_t>(divide(blue, alpha)) << 8 |
                        static_cast<std::uint32_t>(divide(alpha, area));
            }
            scaled.pixels.push_back(pixel);
        }
    }
    return scaled;
}

} // namespace icons
