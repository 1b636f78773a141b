// Helpers for the text tests: drawing on a fresh screen and measuring where
// the ink landed.
#pragma once

#include "platform/framebuffer.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace text_test {

struct box {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool empty() const { return right < left; }
    bool operator==(const box &other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
};

inline std::unique_ptr<pc::framebuffer> black_screen() {
    auto fb = std::make_unique<pc::framebuffer>();
    fb->pixels.fill(0);
    fb->forget_changes();
    return fb;
}

inline pc::text_style style(int font, int size, int horizontal = 0, int vertical = 2) {
    pc::text_style chosen;
    chosen.font = font;
    chosen.size = size;
    chosen.horizontal = horizontal;
    chosen.vertical = vertical;
    return chosen;
}

// The smallest box holding every pixel of `colour`.
inline box ink_box(const pc::framebuffer &fb, std::uint8_t colour) {
    box found{pc::SCREEN_WIDTH, pc::SCREEN_HEIGHT, -1, -1};
    for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
            if (fb.at(x, y) == colour) {
                found.left = std::min(found.left, x);
                found.top = std::min(found.top, y);
                found.right = std::max(found.right, x);
                found.bottom = std::max(found.bottom, y);
            }
        }
    }
    return found;
}

// The ink box of a text drawn alone on a black screen in WHITE.
inline box text_box(int x, int y, const char *text, const pc::text_style &chosen) {
    auto fb = black_screen();
    pc::draw_text(*fb, x, y, text, chosen, 15);
    return ink_box(*fb, 15);
}

} // namespace text_test
