// Filled ellipses: the inside of the ellipse with radii half a pixel larger
// in the fill colour, the edge of the ellipse of the exact radii in the outline
// colour over it, symmetric and clipped.
#include "platform/raster.h"
#include "support/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

namespace {

using graphics_test::count_of;
using graphics_test::picture;
using graphics_test::pixel_set;
using graphics_test::pixels_of;

// The three colours differ from one another and from 0, the blank picture, so that a pixel's
// colour alone tells whether it is outline, fill, flooded or untouched.
constexpr std::uint8_t OUTLINE = 15;
constexpr std::uint8_t FILL = 8;
constexpr std::uint8_t FLOODED = 4;

// The filled set: (dx / (rx + 1/2))^2 + (dy / (ry + 1/2))^2 <= 1.
bool in_filled(int dx, int dy, int rx, int ry) {
    // Doubling the radii clears the halves, and multiplying by a * a * b * b clears the divisions,
    // so the test is exact in integers. For radii 4 and 4, a and b are 9: the pixel (4, 2) gives
    // 6480 against 6561 and is in, (4, 3) gives 8100 and is out. The products need 64 bits: at dx
    // 320 with ry 200 the first term alone is about 66 thousand million.
    const std::int64_t a = 2 * rx + 1, b = 2 * ry + 1;
    return 4 * std::int64_t{dx} * dx * b * b + 4 * std::int64_t{dy} * dy * a * a <= a * a * b * b;
}

// The outlined set: (dx / rx)^2 + (dy / ry)^2 <= 1; with a zero radius the
// filled set, a line or a pixel.
bool in_exact(int dx, int dy, int rx, int ry) {
    // With rx 0 the formula below would shrink to 0 <= 0 on the whole column dx = 0, a line
    // without ends. The enlarged ellipse stops it at ry.
    if (rx == 0 || ry == 0) {
        return in_filled(dx, dy, rx, ry);
    }
    const std::int64_t a = 2 * rx, b = 2 * ry;
    return 4 * std::int64_t{dx} * dx * b * b + 4 * std::int64_t{dy} * dy * a * a <= a * a * b * b;
}

// A pixel of the outlined set with a side neighbour outside it.
bool on_outline(int dx, int dy, int rx, int ry) {
    // Diagonal neighbours do not count, so the edge may step diagonally. With radii 4 and 4, (2,
    // 3) and (3, 2) are both on it while (3, 3) lies outside, at 18 against 16. On a line or a
    // single pixel the neighbours across it are outside, so the whole shape is outline.
    return in_exact(dx, dy, rx, ry) &&
           (!in_exact(dx - 1, dy, rx, ry) || !in_exact(dx + 1, dy, rx, ry) ||
            !in_exact(dx, dy - 1, rx, ry) || !in_exact(dx, dy + 1, rx, ry));
}

struct radii {
    int rx, ry;
};

// Drawn around (320, 240), these must keep a free pixel on all sides within the screen, since the
// tests read one pixel past each radius. That holds up to rx 318 and ry 238.
const radii SHAPES[] = {{0, 0},   {1, 0},   {0, 1},  {1, 1},   {2, 1},   {3, 1},
                        {1, 3},   {4, 4},   {5, 3},  {7, 16},  {8, 8},   {12, 2},
                        {16, 16}, {18, 40}, {4, 12}, {36, 24}, {40, 27}, {45, 30},
                        {80, 80}, {0, 9},   {9, 0},  {200, 3}, {3, 200}};

TEST(Ellipse, SmallShapesAreExactlyThesePictures) {
    struct picture_case {
        radii r;
        const char *expected;
    };
    // Each picture is 9 by 9 pixels from (96, 96), so the centre (100, 100) is its middle
    // character. A dot is colour 0 and the others are hexadecimal digits, F the outline and 8 the
    // fill. In the 3 by 1 shape the rows above and below the centre show the half pixel at work:
    // the exact ellipse has one pixel there, the enlarged one five.
    const picture_case cases[] = {
        {{4, 4},
         "..88F88..\n"
         ".8FF8FF8.\n"
         "8F88888F8\n"
         "8F88888F8\n"
         "F8888888F\n"
         "8F88888F8\n"
         "8F88888F8\n"
         ".8FF8FF8.\n"
         "..88F88..\n"},
        {{3, 1},
         ".........\n"
         ".........\n"
         ".........\n"
         "..88F88..\n"
         ".FFF8FFF.\n"
         "..88F88..\n"
         ".........\n"
         ".........\n"
         ".........\n"},
        {{1, 1},
         ".........\n"
         ".........\n"
         ".........\n"
         "...8F8...\n"
         "...F8F...\n"
         "...8F8...\n"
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
        pc::draw_filled_ellipse(fb, 100, 100, c.r.rx, c.r.ry, OUTLINE, FILL);
        EXPECT_EQ(picture(fb, 96, 96, 9, 9), c.expected) << c.r.rx << " x " << c.r.ry;
    }
}

TEST(Ellipse, FillIsTheEnlargedEllipseAndOutlineTheEdgeOfTheExactOne) {
    for (const auto &r : SHAPES) {
        SCOPED_TRACE(testing::Message() << r.rx << " x " << r.ry);
        pc::framebuffer fb;
        const int cx = 320, cy = 240;
        pc::draw_filled_ellipse(fb, cx, cy, r.rx, r.ry, OUTLINE, FILL);
        std::size_t wrong = 0, fringe = 0;
        for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
                const int dx = x - cx, dy = y - cy;
                // This checks the two formulas against each other, not the drawing: the exact
                // ellipse must lie within the enlarged one.
                ASSERT_TRUE(!in_exact(dx, dy, r.rx, r.ry) || in_filled(dx, dy, r.rx, r.ry))
                    << dx << "," << dy;
                std::uint8_t expected = 0;
                // The outline is asked first because it lies over the fill, and its pixels belong
                // to both sets.
                if (on_outline(dx, dy, r.rx, r.ry)) {
                    expected = OUTLINE;
                } else if (in_filled(dx, dy, r.rx, r.ry)) {
                    expected = FILL;
                    // Counts the fringe, fill pixels that lie outside the exact ellipse.
                    fringe += !in_exact(dx, dy, r.rx, r.ry);
                }
                wrong += fb.at(x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0u);
        // Only a line or a pixel has no fill outside its outline.
        EXPECT_EQ(fringe > 0, r.rx > 0 && r.ry > 0);
        // On the axes the shape ends exactly at its radius: the extra half pixel widens the rows
        // beside the tips but does not reach the next pixel's centre.
        EXPECT_EQ(fb.at(cx + r.rx, cy), OUTLINE);
        EXPECT_EQ(fb.at(cx, cy - r.ry), OUTLINE);
        EXPECT_EQ(fb.at(cx + r.rx + 1, cy), 0);
        EXPECT_EQ(fb.at(cx, cy + r.ry + 1), 0);
    }
}

TEST(Ellipse, ShapesAreSymmetricAndTheOutlineIsEightConnectedAndHoldsAFloodFill) {
    for (const auto &r : SHAPES) {
        SCOPED_TRACE(testing::Message() << r.rx << " x " << r.ry);
        pc::framebuffer fb;
        const int cx = 320, cy = 240;
        pc::draw_filled_ellipse(fb, cx, cy, r.rx, r.ry, OUTLINE, FILL);
        // One pixel past each radius is compared too, so a stray pixel on one side of the shape
        // shows up.
        for (int dy = -r.ry - 1; dy <= r.ry + 1; ++dy) {
            for (int dx = -r.rx - 1; dx <= r.rx + 1; ++dx) {
                const std::uint8_t here = fb.at(cx + dx, cy + dy);
                ASSERT_EQ(here, fb.at(cx - dx, cy + dy)) << dx << "," << dy;
                ASSERT_EQ(here, fb.at(cx + dx, cy - dy)) << dx << "," << dy;
            }
        }
        // Taken from the drawn picture rather than the formula, so the walk below tests the
        // connection of what was really drawn.
        const pixel_set outline = pixels_of(fb, OUTLINE);
        pixel_set reached{*outline.begin()};
        std::deque<std::pair<int, int>> next{*outline.begin()};
        while (!next.empty()) {
            const auto [x, y] = next.front();
            next.pop_front();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // The insertion succeeds once per pixel, so each is queued once and the walk
                    // ends. Steps go to all eight neighbours; if the outline were in several
                    // pieces, fewer pixels would be reached than it has.
                    if (outline.count({x + dx, y + dy}) &&
                        reached.insert({x + dx, y + dy}).second) {
                        next.push_back({x + dx, y + dy});
                    }
                }
            }
        }
        EXPECT_EQ(reached.size(), outline.size());
        // A line or a pixel has no inside, and its centre is itself outline colour.
        if (r.rx == 0 || r.ry == 0) {
            continue;
        }
        // A fill from the centre bounded by the outline colour takes exactly
        // the inside of the outline: it never leaks into the fringe or beyond.
        pc::flood_fill(fb, cx, cy, OUTLINE, FLOODED);
        std::size_t wrong = 0;
        for (const auto &[x, y] : pixels_of(fb, FLOODED)) {
            wrong += !in_filled(x - cx, y - cy, r.rx, r.ry);
        }
        EXPECT_EQ(wrong, 0u);
        // The loop above would accept flooded fringe pixels, so the count settles it. With radii 1
        // and 1 the inside is the centre alone; a fill that also stepped diagonally would slip
        // between the four outline pixels into the corners.
        std::size_t inside = 0;
        for (int dy = -r.ry; dy <= r.ry; ++dy) {
            for (int dx = -r.rx; dx <= r.rx; ++dx) {
                inside += in_exact(dx, dy, r.rx, r.ry) && !on_outline(dx, dy, r.rx, r.ry);
            }
        }
        EXPECT_EQ(count_of(fb, FLOODED), inside);
    }
}

TEST(Ellipse, ACloudPuffsShadowShowsDarkAlongTheLowerEdgeOfItsBody) {
    constexpr std::uint8_t WHITE = 15, DARKGRAY = 8;
    const int x = 180, y = 70;
    pc::framebuffer fb;
    pc::draw_filled_ellipse(fb, x, y + 1, 36, 24, WHITE, DARKGRAY);
    // The body is drawn second, one row higher and white throughout, so it hides the shadow except
    // where that reaches below it.
    pc::draw_filled_ellipse(fb, x, y, 36, 24, WHITE, WHITE);
    const pixel_set shadow = pixels_of(fb, DARKGRAY);
    EXPECT_GT(shadow.size(), 0u);
    for (const auto &[px, py] : shadow) {
        EXPECT_GT(py, y) << px << "," << py;
    }
    // Row y + 25 is the shadow's lowest and the body ends at y + 24. The shadow's tip there is its
    // white outline, and the pixels beside it are its dark fringe.
    EXPECT_EQ(fb.at(x, y + 25), WHITE);
    EXPECT_EQ(fb.at(x - 1, y + 25), DARKGRAY);
    EXPECT_EQ(fb.at(x + 1, y + 25), DARKGRAY);
}

TEST(Ellipse, NegativeRadiiCountAsPositiveAndHugeOnesAreHeld) {
    struct case_pair {
        radii given, same_as;
    };
    // The lowest int has no positive counterpart in an int, so it cannot simply be negated before
    // being held at 32767.
    const case_pair cases[] = {{{-4, 4}, {4, 4}},         {{7, -16}, {7, 16}},
                               {{-3, -1}, {3, 1}},        {{0, -5}, {0, 5}},
                               {{100000, 2}, {32767, 2}}, {{-2147483647 - 1, 3}, {32767, 3}}};
    for (const auto &c : cases) {
        pc::framebuffer given, same;
        pc::draw_filled_ellipse(given, 320, 240, c.given.rx, c.given.ry, OUTLINE, FILL);
        pc::draw_filled_ellipse(same, 320, 240, c.same_as.rx, c.same_as.ry, OUTLINE, FILL);
        EXPECT_TRUE(given.pixels == same.pixels) << c.given.rx << " x " << c.given.ry;
    }
}

TEST(Ellipse, OneColourForBothAndNothingOutsideTheShape) {
    pc::framebuffer fb;
    // A background other than 0 shows whether the drawing touches pixels outside the shape, such
    // as the corners of its bounding box.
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
    EXPECT_EQ(count_of(fb, 14) + count_of(fb, 3), fb.pixels.size());
}

TEST(Ellipse, ClippedShapesKeepTheirVisiblePixels) {
    struct clip_case {
        int x, y;
        radii r;
    };
    // The last two shapes of the list end one pixel short of the screen: -46 + 45 is column -1 and
    // -200 + 199 is row -1, so nothing of them may appear.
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
                // Maps a screen pixel to its place in the whole shape drawn at the centre. That
                // reference fits on the screen for all these radii, so a place outside it counts
                // as blank.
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
    // At both ends of the int range, centre minus or plus radius does not fit in an int; a wrapped
    // sum could bring the shape onto the screen.
    pc::draw_filled_ellipse(fb, -2147483647 - 1, 240, 32767, 200, OUTLINE, FILL);
    pc::draw_filled_ellipse(fb, 320, 2147483647, 300, 32767, OUTLINE, FILL);
    // The near miss: 700 - 60 is 640, one column past the last.
    pc::draw_filled_ellipse(fb, 700, 240, 60, 100, OUTLINE, FILL);
    EXPECT_EQ(count_of(fb, 0), fb.pixels.size());
    // The outline lies far outside the screen here, so the fill colour alone covers it.
    pc::draw_filled_ellipse(fb, 320, 240, 32767, 32767, OUTLINE, FILL);
    EXPECT_EQ(count_of(fb, FILL), fb.pixels.size());
}

} // namespace
