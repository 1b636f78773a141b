// Filled ellipses: exactly the pixels inside the ellipse with radii half a
// pixel larger, outline on the edge of that set, symmetric and clipped.
#include "picture.h"
#include "platform/raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

namespace {

using graphics_test::count_of;
using graphics_test::picture;
using graphics_test::pixel_set;
using graphics_test::pixels_of;

// The pictures show a pixel as one hexadecimal digit, so the outline is F and the fill 8. Both
// differ from the background 0, drawn as a dot.
constexpr std::uint8_t OUTLINE = 15;
constexpr std::uint8_t FILL = 8;

// The ellipse equation with radii rx + 1/2 and ry + 1/2, multiplied out so that it stays in whole
// numbers and no rounding can blur the edge. For radii 4 and 4, a and b are 9 and the limit is
// 6561: the offset (2, 4) gives 6480 and is inside, (3, 4) gives 8100 and is outside, so the top
// row is five pixels wide. The products pass 32 bits for the longer shapes, hence int64_t.
bool inside(int dx, int dy, int rx, int ry) {
    const std::int64_t a = 2 * rx + 1, b = 2 * ry + 1;
    return 4 * std::int64_t{dx} * dx * b * b + 4 * std::int64_t{dy} * dy * a * a <= a * a * b * b;
}

struct radii {
    int rx, ry;
};

// Points, lines, circles, and flat and tall shapes. Each must fit on the screen around (320, 240)
// with a pixel to spare, because the tests below read one pixel beyond the radii.
const radii SHAPES[] = {{0, 0},   {1, 0},   {0, 1},  {1, 1},   {2, 1},   {3, 1},
                        {1, 3},   {4, 4},   {5, 3},  {7, 16},  {8, 8},   {12, 2},
                        {16, 16}, {18, 40}, {4, 12}, {36, 24}, {40, 27}, {45, 30},
                        {80, 80}, {0, 9},   {9, 0},  {200, 3}, {3, 200}};

TEST(Ellipse, SmallShapesAreExactlyThesePictures) {
    struct picture_case {
        radii r;
        const char *expected;
    };
    const picture_case cases[] = {
        {{4, 4},
         "..FFFFF..\n"
         ".F88888F.\n"
         "F8888888F\n"
         "F8888888F\n"
         "F8888888F\n"
         "F8888888F\n"
         "F8888888F\n"
         ".F88888F.\n"
         "..FFFFF..\n"},
        {{3, 1},
         ".........\n"
         ".........\n"
         ".........\n"
         "..FFFFF..\n"
         ".F88888F.\n"
         "..FFFFF..\n"
         ".........\n"
         ".........\n"
         ".........\n"},
        {{1, 1},
         ".........\n"
         ".........\n"
         ".........\n"
         "...FFF...\n"
         "...F8F...\n"
         "...FFF...\n"
         ".........\n"
         ".........\n"
         ".........\n"},
        {{0, 0},
         ".........\n"
         ".........\n"
         ".........\n"
         ".........\n"
         "....F....\n"
         ".........\n"
         ".........\n"
         ".........\n"
         ".........\n"},
        {{0, 3},
         ".........\n"
         "....F....\n"
         "....F....\n"
         "....F....\n"
         "....F....\n"
         "....F....\n"
         "....F....\n"
         "....F....\n"
         ".........\n"},
        {{4, 0},
         ".........\n"
         ".........\n"
         ".........\n"
         ".........\n"
         "FFFFFFFFF\n"
         ".........\n"
         ".........\n"
         ".........\n"
         ".........\n"},
    };
    for (const auto &c : cases) {
        pc::framebuffer fb;
        // The window starts at (96, 96), so the centre (100, 100) is its middle character and
        // radii up to 4 fit into the 9 by 9 picture.
        pc::draw_filled_ellipse(fb, 100, 100, c.r.rx, c.r.ry, OUTLINE, FILL);
        EXPECT_EQ(picture(fb, 96, 96, 9, 9), c.expected) << c.r.rx << " x " << c.r.ry;
    }
}

TEST(Ellipse, PixelsAreTheInsideOfTheEnlargedEllipseWithOutlineOnItsEdge) {
    for (const auto &r : SHAPES) {
        SCOPED_TRACE(testing::Message() << r.rx << " x " << r.ry);
        pc::framebuffer fb;
        const int cx = 320, cy = 240;
        pc::draw_filled_ellipse(fb, cx, cy, r.rx, r.ry, OUTLINE, FILL);
        // Wrong pixels are counted over the whole screen and checked once, so a bad shape gives
        // one failure instead of thousands.
        std::size_t wrong = 0;
        for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
                const int dx = x - cx, dy = y - cy;
                std::uint8_t expected = 0;
                if (inside(dx, dy, r.rx, r.ry)) {
                    // A pixel is on the edge when one of its four side neighbours is outside.
                    // Diagonal neighbours do not count, which keeps the outline thin. In a shape
                    // with a radius of 0 every pixel is an edge, so it has no fill.
                    const bool edge =
                        !inside(dx - 1, dy, r.rx, r.ry) || !inside(dx + 1, dy, r.rx, r.ry) ||
                        !inside(dx, dy - 1, r.rx, r.ry) || !inside(dx, dy + 1, r.rx, r.ry);
                    expected = edge ? OUTLINE : FILL;
                }
                wrong += fb.at(x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0u);
        // The four tips are checked without inside(), so a mistake in that formula cannot hide a
        // radius that is one pixel off.
        EXPECT_EQ(fb.at(cx + r.rx, cy), OUTLINE);
        EXPECT_EQ(fb.at(cx, cy - r.ry), OUTLINE);
        EXPECT_EQ(fb.at(cx + r.rx + 1, cy), 0);
        EXPECT_EQ(fb.at(cx, cy + r.ry + 1), 0);
    }
}

TEST(Ellipse, ShapesAreSymmetricAndTheOutlineIsClosedAndEightConnected) {
    for (const auto &r : SHAPES) {
        SCOPED_TRACE(testing::Message() << r.rx << " x " << r.ry);
        pc::framebuffer fb;
        const int cx = 320, cy = 240;
        pc::draw_filled_ellipse(fb, cx, cy, r.rx, r.ry, OUTLINE, FILL);
        // Goes one pixel beyond the radii so that the empty border is compared too.
        for (int dy = -r.ry - 1; dy <= r.ry + 1; ++dy) {
            for (int dx = -r.rx - 1; dx <= r.rx + 1; ++dx) {
                const std::uint8_t here = fb.at(cx + dx, cy + dy);
                ASSERT_EQ(here, fb.at(cx - dx, cy + dy)) << dx << "," << dy;
                ASSERT_EQ(here, fb.at(cx + dx, cy - dy)) << dx << "," << dy;
            }
        }
        const pixel_set outline = pixels_of(fb, OUTLINE);
        // A search from one outline pixel through all eight directions. Even radii 0 and 0 draw
        // one outline pixel, so begin() is valid for every shape here.
        pixel_set reached{*outline.begin()};
        std::deque<std::pair<int, int>> next{*outline.begin()};
        while (!next.empty()) {
            const auto [x, y] = next.front();
            next.pop_front();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (outline.count({x + dx, y + dy}) &&
                        reached.insert({x + dx, y + dy}).second) {
                        next.push_back({x + dx, y + dy});
                    }
                }
            }
        }
        // reached holds nothing but outline pixels, so equal sizes mean that the outline is in one
        // piece.
        EXPECT_EQ(reached.size(), outline.size());
        // Closed: no fill pixel has a side on the background, so a flood fill
        // from inside stays inside.
        for (const auto &[x, y] : pixels_of(fb, FILL)) {
            ASSERT_NE(fb.at(x - 1, y), 0) << x << "," << y;
            ASSERT_NE(fb.at(x + 1, y), 0) << x << "," << y;
            ASSERT_NE(fb.at(x, y - 1), 0) << x << "," << y;
            ASSERT_NE(fb.at(x, y + 1), 0) << x << "," << y;
        }
    }
}

TEST(Ellipse, NegativeRadiiCountAsPositiveAndHugeOnesAreHeld) {
    struct case_pair {
        radii given, same_as;
    };
    // The last case is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int. Its positive value does not fit either, so simply negating the radius would
    // overflow. Radii beyond 32767 in size are held at 32767.
    const case_pair cases[] = {{{-4, 4}, {4, 4}},         {{7, -16}, {7, 16}},
                               {{-3, -1}, {3, 1}},        {{0, -5}, {0, 5}},
                               {{100000, 2}, {32767, 2}}, {{-2147483647 - 1, 3}, {32767, 3}}};
    for (const auto &c : cases) {
        pc::framebuffer given, same;
        pc::draw_filled_ellipse(given, 320, 240, c.given.rx, c.given.ry, OUTLINE, FILL);
        pc::draw_filled_ellipse(same, 320, 240, c.same_as.rx, c.same_as.ry, OUTLINE, FILL);
        // Compared inside EXPECT_TRUE so that a failure does not print two whole screens.
        EXPECT_TRUE(given.pixels == same.pixels) << c.given.rx << " x " << c.given.ry;
    }
}

TEST(Ellipse, OneColourForBothAndNothingOutsideTheShape) {
    pc::framebuffer fb;
    // A background other than 0 shows up pixels that were cleared instead of left alone.
    fb.pixels.fill(3);
    pc::draw_filled_ellipse(fb, 50, 60, 6, 4, 14, 14);
    EXPECT_EQ(picture(fb, 43, 55, 15, 11), "333333333333333\n"
                                           "33333EEEEE33333\n"
                                           "333EEEEEEEEE333\n"
                                           "33EEEEEEEEEEE33\n"
                                           "3EEEEEEEEEEEEE3\n"
                                           "3EEEEEEEEEEEEE3\n"
                                           "3EEEEEEEEEEEEE3\n"
                                           "33EEEEEEEEEEE33\n"
                                           "333EEEEEEEEE333\n"
                                           "33333EEEEE33333\n"
                                           "333333333333333\n");
    // The picture covers just 15 by 11 pixels; this count shows that the rest of the screen holds
    // no third colour.
    EXPECT_EQ(count_of(fb, 14) + count_of(fb, 3), fb.pixels.size());
}

TEST(Ellipse, ClippedShapesKeepTheirVisiblePixels) {
    struct clip_case {
        int x, y;
        radii r;
    };
    // The corners, all four sides, and shapes that miss the screen. At (-46, 240) the right tip is
    // column -1. At (-40, -30) the enclosing box reaches (5, 0), but the curve passes outside the
    // corner, so nothing is visible.
    const clip_case cases[] = {
        {0, 0, {10, 10}},   {639, 479, {10, 10}}, {0, 479, {20, 7}},    {639, 0, {7, 20}},
        {-5, 240, {12, 9}}, {645, 240, {12, 9}},  {320, -8, {30, 12}},  {320, 487, {30, 12}},
        {3, 476, {36, 24}}, {-40, -30, {45, 30}}, {-46, 240, {45, 30}}, {320, -200, {80, 199}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.r.rx << " x " << c.r.ry);
        pc::framebuffer clipped, whole;
        pc::draw_filled_ellipse(clipped, c.x, c.y, c.r.rx, c.r.ry, OUTLINE, FILL);
        pc::draw_filled_ellipse(whole, 320, 240, c.r.rx, c.r.ry, OUTLINE, FILL);
        std::size_t wrong = 0;
        for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
                // Moves a screen pixel to the same place on the centred copy. With the centre at x
                // = -5, column 0 lies five pixels right of it and maps to 325.
                const int wx = x - c.x + 320, wy = y - c.y + 240;
                const bool on_whole =
                    wx >= 0 && wx < pc::SCREEN_WIDTH && wy >= 0 && wy < pc::SCREEN_HEIGHT;
                wrong += clipped.at(x, y) != (on_whole ? whole.at(wx, wy) : 0);
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(Ellipse, ShapesFarOffTheScreenDrawNothingAndHugeOnesCoverIt) {
    pc::framebuffer fb;
    // Centre plus or minus radius leaves the range of int in this call and the next, so the
    // drawing code must not work it out in plain int.
    pc::draw_filled_ellipse(fb, -2147483647 - 1, 240, 32767, 200, OUTLINE, FILL);
    pc::draw_filled_ellipse(fb, 320, 2147483647, 300, 32767, OUTLINE, FILL);
    // The left tip is 700 - 60 = 640, one column past the right edge.
    pc::draw_filled_ellipse(fb, 700, 240, 60, 100, OUTLINE, FILL);
    EXPECT_EQ(count_of(fb, 0), fb.pixels.size());
    pc::draw_filled_ellipse(fb, 320, 240, 32767, 32767, OUTLINE, FILL);
    // The outline lies far beyond every side, so the whole screen is fill.
    EXPECT_EQ(count_of(fb, FILL), fb.pixels.size());
}

} // namespace
