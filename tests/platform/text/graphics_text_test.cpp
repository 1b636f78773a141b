// The graphics text: where the justification puts a text, that only glyph
// pixels change, the scaling of the bitmap font and the box for odd codes.
#include "support/text_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using text_test::black_screen;
using text_test::box;
using text_test::ink_box;
using text_test::style;
using text_test::text_box;

struct anchor_case {
    int font;
    int size;
    int horizontal;
    int vertical;
    box ink;
};

// "HH" at (320, 240). Font 0, size 2: a 32 x 16 box whose last two columns and
// rows hold no ink of 'H'. Font 1, size 4: 'H' is 20 units of ink wide in a
// 24-unit advance and 21 units from cap top to baseline, one pixel a unit, so
// the box is 45 x 22 and 'H' fills it.
const anchor_case ANCHOR_CASES[] = {
    {0, 2, 0, 0, {320, 225, 349, 238}}, {0, 2, 1, 0, {304, 225, 333, 238}},
    {0, 2, 2, 0, {289, 225, 318, 238}}, {0, 2, 0, 1, {320, 232, 349, 245}},
    {0, 2, 1, 1, {304, 232, 333, 245}}, {0, 2, 2, 1, {289, 232, 318, 245}},
    {0, 2, 0, 2, {320, 240, 349, 253}}, {0, 2, 1, 2, {304, 240, 333, 253}},
    {0, 2, 2, 2, {289, 240, 318, 253}}, {1, 4, 0, 0, {320, 219, 364, 240}},
    {1, 4, 1, 0, {298, 219, 342, 240}}, {1, 4, 2, 0, {276, 219, 320, 240}},
    {1, 4, 0, 1, {320, 229, 364, 250}}, {1, 4, 1, 1, {298, 229, 342, 250}},
    {1, 4, 2, 1, {276, 229, 320, 250}}, {1, 4, 0, 2, {320, 240, 364, 261}},
    {1, 4, 1, 2, {298, 240, 342, 261}}, {1, 4, 2, 2, {276, 240, 320, 261}},
};

TEST(GraphicsText, JustificationPlacesTheBoxAroundThePoint) {
    for (const anchor_case &c : ANCHOR_CASES) {
        SCOPED_TRACE("font " + std::to_string(c.font) + " justify " + std::to_string(c.horizontal) +
                     "," + std::to_string(c.vertical));
        EXPECT_EQ(text_box(320, 240, "HH", style(c.font, c.size, c.horizontal, c.vertical)), c.ink);
    }
}

struct draw_case {
    const char *text;
    int font;
    int size;
};

const draw_case DRAW_CASES[] = {
    {"Score 7", 0, 1},    {"HOW'S IT FEEL?", 0, 2}, {"{x}_|~\x1b\xc8", 0, 3},
    {"SKYHURLERS", 1, 6}, {"gravity (jq)", 1, 3},   {"A\x7f\xff", 1, 4},
};

// Drawn over a patterned screen, a text changes exactly the pixels it sets
// on a black one, and each to the text's colour.
TEST(GraphicsText, OnlyTheGlyphPixelsChange) {
    for (const draw_case &c : DRAW_CASES) {
        SCOPED_TRACE(c.text);
        auto alone = black_screen();
        pc::draw_text(*alone, 300, 200, c.text, style(c.font, c.size, 1, 1), 15);

        auto patterned = black_screen();
        for (int i = 0; i < pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT; ++i) {
            patterned->pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 7);
        }
        const auto before = patterned->pixels;
        pc::draw_text(*patterned, 300, 200, c.text, style(c.font, c.size, 1, 1), 9);

        int glyph_pixels = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const bool ink = alone->pixels[i] == 15;
            glyph_pixels += ink ? 1 : 0;
            ASSERT_EQ(patterned->pixels[i], ink ? 9 : before[i]) << "pixel " << i;
        }
        EXPECT_GT(glyph_pixels, 0);
        EXPECT_TRUE(patterned->changed());
    }
}

// At size s every dot of the size 1 picture becomes an s x s block.
TEST(GraphicsText, BitmapFontScalesEveryDotToABlock) {
    const char *texts[] = {"0123456789", "Mr. Twillet!", "qgjy@#\x1b"};
    for (const char *text : texts) {
        auto small = black_screen();
        pc::draw_text(*small, 0, 0, text, style(0, 1), 15);
        for (const int size : {2, 3, 5}) {
            SCOPED_TRACE(std::string(text) + " at size " + std::to_string(size));
            auto large = black_screen();
            pc::draw_text(*large, 0, 0, text, style(0, size), 15);
            const int width =
                std::min(pc::SCREEN_WIDTH,
                         8 * size * static_cast<int>(std::char_traits<char>::length(text)));
            for (int y = 0; y < 8 * size; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(large->at(x, y), small->at(x / size, y / size)) << x << "," << y;
                }
            }
        }
    }
}

// Codes without a glyph of their own all draw the same visible box, in both
// fonts; a byte above 127 is no negative index.
TEST(GraphicsText, OddCodesDrawThePlaceholderBox) {
    const char *odd_codes[] = {"\x01", "\x1b", "\x7f", "\x80", "\xc8", "\xff"};
    for (const int font : {0, 1}) {
        auto reference = black_screen();
        pc::draw_text(*reference, 100, 100, "\x1b", style(font, 2), 15);
        auto blank = black_screen();
        pc::draw_text(*blank, 100, 100, " ", style(font, 2), 15);
        EXPECT_FALSE(ink_box(*reference, 15).empty());
        EXPECT_NE(reference->pixels, blank->pixels);
        for (const char *code : odd_codes) {
            SCOPED_TRACE("font " + std::to_string(font) + " code " +
                         std::to_string(static_cast<unsigned char>(code[0])));
            auto fb = black_screen();
            pc::draw_text(*fb, 100, 100, code, style(font, 2), 15);
            EXPECT_EQ(fb->pixels, reference->pixels);
        }
    }
}

TEST(GraphicsText, PlaceholderBoxInTheBitmapFontIsHollow) {
    auto fb = black_screen();
    pc::draw_text(*fb, 0, 0, "\xc8", style(0, 1), 15);
    const box outline = ink_box(*fb, 15);
    ASSERT_GE(outline.right - outline.left, 2);
    ASSERT_GE(outline.bottom - outline.top, 2);
    EXPECT_EQ(fb->at(outline.left, outline.top), 15);
    EXPECT_EQ(fb->at(outline.right, outline.bottom), 15);
    EXPECT_EQ(fb->at(outline.left + 1, outline.top + 1), 0);
}

struct clip_case {
    int x;
    int y;
    int font;
    int size;
};

// Texts partly or wholly off the screen draw what shows and nothing else:
// each pixel that lands matches the same text drawn further in, shifted.
TEST(GraphicsText, TextsAreClippedAtTheScreenEdges) {
    const clip_case cases[] = {{-20, 100, 0, 2},     {630, 100, 0, 2},  {300, -10, 0, 3},
                               {300, 475, 0, 3},     {-30, 100, 1, 4},  {610, 470, 1, 6},
                               {-5000, -5000, 1, 6}, {5000, 5000, 0, 2}};
    for (const clip_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        auto edge = black_screen();
        pc::draw_text(*edge, c.x, c.y, "WHY?", style(c.font, c.size), 15);
        auto inside = black_screen();
        pc::draw_text(*inside, 200, 200, "WHY?", style(c.font, c.size), 15);
        for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
                const int ix = x - c.x + 200;
                const int iy = y - c.y + 200;
                const bool inside_ink = ix >= 0 && ix < pc::SCREEN_WIDTH && iy >= 0 &&
                                        iy < pc::SCREEN_HEIGHT && inside->at(ix, iy) == 15;
                ASSERT_EQ(edge->at(x, y) == 15, inside_ink) << x << "," << y;
            }
        }
    }
}

TEST(GraphicsText, EmptyTextDrawsNothing) {
    for (const int font : {0, 1}) {
        auto fb = black_screen();
        pc::draw_text(*fb, 320, 240, "", style(font, 4, 1, 1), 15);
        EXPECT_TRUE(ink_box(*fb, 15).empty());
    }
}

} // namespace
