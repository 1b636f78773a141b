// Messages over the picture: named, replaced by name, ended on time or when
// dismissed, and drawn only over the copy they are given, within the screen.
#include "platform/desktop/overlay.h"

#include <gtest/gtest.h>

namespace {

using pc::desktop::overlay;
using pc::desktop::UNTIL_DISMISSED;

TEST(Overlay, MessagesEndOnTimeOrWhenDismissed) {
    overlay shown;
    EXPECT_TRUE(shown.empty());
    shown.show("sound", {"No sound"}, 6000);
    shown.show("keys", {"F1", "F11"}, UNTIL_DISMISSED);
    shown.show("sound", {"No sound, again"}, 3000); // replaces, with its new end
    EXPECT_EQ(shown.next_end_ms(), 3000);
    EXPECT_FALSE(shown.expire(2999));
    EXPECT_TRUE(shown.expire(3000));
    EXPECT_FALSE(shown.shows("sound"));
    EXPECT_TRUE(shown.shows("keys"));
    EXPECT_EQ(shown.next_end_ms(), UNTIL_DISMISSED);
    EXPECT_FALSE(shown.expire(1L << 40));
    EXPECT_FALSE(shown.dismiss("sound"));
    EXPECT_TRUE(shown.dismiss("keys"));
    EXPECT_TRUE(shown.empty());
}

TEST(Overlay, DrawnAcrossTheTopAndNowhereElse) {
    overlay shown;
    shown.show("long", {std::string(500, 'x')}, UNTIL_DISMISSED);
    for (int i = 0; i < 100; ++i) {
        shown.show("line " + std::to_string(i), {"a message"}, UNTIL_DISMISSED);
    }
    pc::framebuffer picture;
    shown.draw_over(picture);
    int lowest = -1;
    for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
            if (picture.at(x, y) != 0) {
                lowest = y;
            }
        }
    }
    // Boxes that would not fit are left out, and the long line is cut to the width.
    EXPECT_GT(lowest, 400);
    EXPECT_LT(lowest, pc::SCREEN_HEIGHT);
    EXPECT_EQ(picture.at(0, 10), 0);
    EXPECT_NE(picture.at(pc::SCREEN_WIDTH / 2, 10), 0);
}

TEST(Overlay, DrawsAnEmDashAsADashAndOtherCharactersAsQuestionMarks) {
    const auto drawn = [](const std::string &line) {
        overlay shown;
        shown.show("news", {line}, UNTIL_DISMISSED);
        pc::framebuffer picture;
        shown.draw_over(picture);
        return picture.pixels;
    };
    EXPECT_EQ(drawn("Bob left \u2014 back soon"), drawn("Bob left - back soon"));
    EXPECT_EQ(drawn("Ren\u00e9e \u263a"), drawn("Ren?e ?"));
    EXPECT_NE(drawn("Bob left - back soon"), drawn("Bob left ? back soon"));
}

} // namespace
