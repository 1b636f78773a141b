// The fill filter's taps: whole multiples repeat pixels, other sizes blend
// only the window pixel that straddles two source pixels, and the blend mixes
// every channel on its own.
#include "platform/desktop/sharp_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pc::desktop::sharp_tap;

std::vector<int> firsts(const std::vector<sharp_tap> &taps) {
    std::vector<int> out;
    for (const sharp_tap &tap : taps) {
        out.push_back(tap.first);
    }
    return out;
}

// A weight of 0 takes the first pixel alone, so a nonzero weight marks a tap that really mixes
// two.
int blended(const std::vector<sharp_tap> &taps) {
    int count = 0;
    for (const sharp_tap &tap : taps) {
        count += tap.weight != 0 ? 1 : 0;
    }
    return count;
}

TEST(SharpScale, WholeMultiplesRepeatPixelsExactly) {
    const std::vector<sharp_tap> taps = pc::desktop::sharp_taps(3, 6);
    EXPECT_EQ(firsts(taps), (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(blended(taps), 0);
}

TEST(SharpScale, OtherSizesBlendAtMostOnePixelPerBoundary) {
    struct size_case {
        int source;
        int window;
    };
    for (const size_case c : {size_case{640, 986}, size_case{480, 740}, size_case{640, 1366},
                              size_case{480, 768}, size_case{640, 400}}) {
        const std::vector<sharp_tap> taps = pc::desktop::sharp_taps(c.source, c.window);
        ASSERT_EQ(static_cast<int>(taps.size()), c.window);
        EXPECT_EQ(taps.front().first, 0) << c.window;
        // An unmixed last tap must sit on the last source pixel itself, a mixed one on the pixel
        // before it; either way the picture's far edge is reached and not passed.
        EXPECT_EQ(taps.back().first + (taps.back().weight != 0 ? 1 : 0), c.source - 1) << c.window;
        int previous = 0;
        for (const sharp_tap &tap : taps) {
            EXPECT_GE(tap.first, previous) << c.window;
            EXPECT_LE(tap.second - tap.first, 1) << c.window;
            EXPECT_GE(tap.weight, 0);
            EXPECT_LT(tap.weight, 256);
            previous = tap.first;
        }
        // When shrinking, as in 640 to 400, the count cannot exceed the 400 taps, so the bound
        // would say nothing.
        if (c.window > c.source) {
            EXPECT_LE(blended(taps), c.source) << c.source << " -> " << c.window;
        }
    }
}

TEST(SharpScale, BlendMixesEachChannel) {
    EXPECT_EQ(pc::desktop::blend(0xff000000u, 0x00ff00ffu, 0), 0xff000000u);
    // Half of 0xff is 127.5, cut to 0x7f in each channel that differs, with no bits carried into a
    // neighbouring channel.
    EXPECT_EQ(pc::desktop::blend(0xff000000u, 0x00ff00ffu, 128), 0x7f7f007fu);
    // Cutting the two shares separately would darken equal pixels: 0x10 gives 11 and 4 here, 15
    // instead of 16.
    EXPECT_EQ(pc::desktop::blend(0x10203040u, 0x10203040u, 77), 0x10203040u);
}

} // namespace
