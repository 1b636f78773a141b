// Pictures as files, for the harness, the desktop's screenshot key, the icons
// and the tests: a picture of RGBA pixels, and PNG files of it and of the
// screen (png_file.h), through libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace image {

// A picture of 0xRRGGBBAA pixels, row after row.
struct rgba_picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    // The pixel as 0xRRGGBB, the form of the screen's palette.
    std::uint32_t rgb_at(int x, int y) const { return at(x, y) >> 8; }
};

} // namespace image
