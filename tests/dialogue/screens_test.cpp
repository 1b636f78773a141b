// The texts of the title, end, taunt and score screens land where the screens
// need them.
#include "support/text_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using text_test::box;
using text_test::style;
using text_test::text_box;

bool centred_on(const box &ink, int column) {
    const int left_margin = column - ink.left;
    const int right_margin = ink.right - column;
    return left_margin - right_margin >= -1 && left_margin - right_margin <= 1;
}

TEST(Screens, TitleWordsStandAboveAndBelowTheGap) {
    const box upper = text_box(320, 66, "VORNE'S", style(1, 6, 1, 0));
    EXPECT_EQ(upper.bottom, 66);
    EXPECT_TRUE(centred_on(upper, 320)) << upper.left << ".." << upper.right;
    EXPECT_GE(upper.left, 80);
    EXPECT_LE(upper.right, 559);
    EXPECT_GE(upper.top, 0);

    const box lower = text_box(320, 70, "SKYHURLERS", style(1, 6, 1, 2));
    EXPECT_EQ(lower.top, 70);
    EXPECT_TRUE(centred_on(lower, 320)) << lower.left << ".." << lower.right;
    EXPECT_GE(lower.left, 80);
    EXPECT_LE(lower.right, 559);
    // The words are large: a heading, not a label.
    EXPECT_GE(lower.bottom - lower.top + 1, 30);
}

// The green copy one pixel up and left shows a light-green edge on the lower
// right, and still keeps the gap between the words clear.
TEST(Screens, TitleShadowKeepsTheGap) {
    auto fb = text_test::black_screen();
    pc::draw_text(*fb, 320, 66, "VORNE'S", style(1, 6, 1, 0), 10);
    pc::draw_text(*fb, 319, 65, "VORNE'S", style(1, 6, 1, 0), 2);
    pc::draw_text(*fb, 320, 70, "SKYHURLERS", style(1, 6, 1, 2), 10);
    pc::draw_text(*fb, 319, 69, "SKYHURLERS", style(1, 6, 1, 2), 2);
    for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
        for (int y = 67; y <= 68; ++y) {
            ASSERT_EQ(fb->at(x, y), 0) << x << "," << y;
        }
    }
    EXPECT_FALSE(text_test::ink_box(*fb, 10).empty());
}

TEST(Screens, EndScreenNamesEndOnColumn400) {
    const char *names[] = {"ABCDEFGHIJKLMNO", "WWWWWWWWWWWWWWW", "Mr. Twillet 123",
                           "iiiiiiiiiiiiiii", "mmmmmmmmmmmmmmm", "\x1b\x1b\x1b"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const box ink = text_box(400, 100, name, style(1, 4, 2, 1));
        EXPECT_EQ(ink.right, 400);
        EXPECT_GE(ink.left, 0);
        // Centred on row 100: the capitals' rows are 89 to 110.
        EXPECT_GE(ink.top, 89);
        EXPECT_LE(ink.bottom, 110);
    }
}

TEST(Screens, EndScreenScoresStartOnColumn500) {
    for (const char *digit : {"0", "1", "4", "9"}) {
        SCOPED_TRACE(digit);
        const box ink = text_box(500, 100, digit, style(1, 4, 0, 1));
        EXPECT_EQ(ink.left, 500);
        // Digits are as tall as capitals: rows 89 to 110 around row 100.
        EXPECT_EQ(ink.top, 89);
        EXPECT_EQ(ink.bottom, 110);
    }
}

TEST(Screens, ThanksLineFitsOnTheScreen) {
    const box ink = text_box(320, 400, "THANKS FOR PLAYING.  HAVE A NICE DAY!", style(1, 3, 1, 1));
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 619);
    EXPECT_TRUE(centred_on(ink, 320)) << ink.left << ".." << ink.right;
    EXPECT_GE(ink.top, 390);
    EXPECT_LE(ink.bottom, 410);
}

// Every taunt, centred at the middle of the screen in the bitmap font at size
// 2, stays inside the 560-pixel box of the longest one, columns 40 to 599.
TEST(Screens, TauntsFitBetweenColumns40And599) {
    const char *taunts[] = {"TAKE THAT, YOU BASTARD!",    "SLEEP TIGHT, WORM!",
                            "TAKE IT EASY, MR. TWILLET!", "EAT YOUR CHICKEN, DORVIK!",
                            "NOW WHO'S LAUGHING, PUNK!",  "HOW'S IT FEEL TO LOSE ALL THE TIME?",
                            "WHY DO YOU EVEN BOTHER?",    "DON'T FEEL BAD, I'VE PLAYED TIER 3!",
                            "LOOK ... ROAST WIMP!",       "HAPPY NOW? HUH? HAPPY??"};
    for (const char *taunt : taunts) {
        SCOPED_TRACE(taunt);
        const box ink = text_box(320, 240, taunt, style(0, 2, 1, 1));
        EXPECT_GE(ink.left, 40);
        EXPECT_LE(ink.right, 599);
        EXPECT_GE(ink.top, 232);
        EXPECT_LE(ink.bottom, 247);
    }
    const box longest = text_box(320, 240, taunts[5], style(0, 2, 1, 1));
    EXPECT_EQ(longest.left, 40); // 'H' starts in its cell's first column
}

// The score line's texts stand on their bottom-left anchors in the grass strip.
TEST(Screens, ScoreLineTextsStandOnTheirAnchors) {
    struct anchor {
        int x;
        int y;
        const char *text;
    };
    const anchor anchors[] = {
        {50, 469, "Dorvik"}, {100, 479, "7"}, {500, 469, "NOBODY"}, {550, 479, "0"}};
    for (const anchor &a : anchors) {
        SCOPED_TRACE(a.text);
        const box ink = text_box(a.x, a.y, a.text, style(0, 1, 0, 0));
        EXPECT_GE(ink.left, a.x);
        EXPECT_LE(ink.right, a.x + 8 * static_cast<int>(std::string(a.text).size()) - 1);
        EXPECT_LE(ink.bottom, a.y);
        EXPECT_GE(ink.top, a.y - 7);
    }
}

} // namespace
