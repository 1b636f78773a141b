// Helpers for the drawing tests: a part of the screen as a readable picture,
// and the set of pixels of one colour.
#pragma once

#include "platform/framebuffer.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <utility>

namespace graphics_test {

// One line per row, one character per pixel: '.' for colour 0, else its hex digit.
inline std::string picture(const pc::framebuffer &fb, int left, int top, int width, int height) {
    std::string text;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const int colour = fb.at(x, y);
            text += colour == 0 ? '.' : "0123456789ABCDEF"[colour];
        }
        text += '\n';
    }
    return text;
}

inline std::size_t count_of(const pc::framebuffer &fb, std::uint8_t colour) {
    return static_cast<std::size_t>(std::count(fb.pixels.begin(), fb.pixels.end(), colour));
}

using pixel_set = std::set<std::pair<int, int>>;

inline pixel_set pixels_of(const pc::framebuffer &fb, std::uint8_t colour) {
    pixel_set found;
    for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
            if (fb.at(x, y) == colour) {
                found.insert({x, y});
            }
        }
    }
    return found;
}

} // namespace graphics_test
