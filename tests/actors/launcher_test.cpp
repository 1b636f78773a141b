// The launcher: its fields, its picture at rest, its firing flashes and tones,
// and its victory arm with the taunt chosen by one draw.
#include "actors/launcher.h"

#include "platform/framebuffer.h"
#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_support;

namespace {

launcher placed(COLORS colour, int hand, int x, int y) {
    launcher piece;
    piece.setparams(colour, hand);
    piece.putposition(x, y);
    return piece;
}

TEST(Launcher, ConstructionAndOneLineMembers) {
    launcher piece;
    EXPECT_EQ(piece.XCo, 0);
    EXPECT_EQ(piece.YCo, 0);
    EXPECT_EQ(piece.radius, 16);
    // A score set beforehand shows that setparams itself clears the points; on a fresh launcher a
    // zero would prove nothing.
    piece.points = 5;
    piece.setparams(BROWN, -1);
    EXPECT_EQ(piece.colour, BROWN);
    EXPECT_EQ(piece.hand, -1);
    EXPECT_EQ(piece.points, 0);
    piece.putposition(621, 333);
    EXPECT_EQ(piece.XCo, 621);
    EXPECT_EQ(piece.YCo, 333);
    piece.addpoint();
    piece.addpoint();
    EXPECT_EQ(piece.points, 2);
}

// The body's centre is 10 rows above the foot and the muzzle's 12, moved 2 columns in the
// direction of the hand: 18 + 2 = 20 for the left launcher, 621 - 2 = 619 for the right.
TEST(Launcher, DrawBodyThenMuzzleTowardTheOpponent) {
    struct Case {
        COLORS colour;
        int hand, x, y;
        std::vector<std::string> lines;
    } cases[] = {
        {BLUE,
         1,
         18,
         300,
         {"setcolor 0", "setfillstyle 1 1", "fillellipse 18 290 16 16", "setfillstyle 1 0",
          "fillellipse 20 288 5 8"}},
        {BROWN,
         -1,
         621,
         300,
         {"setcolor 0", "setfillstyle 1 6", "fillellipse 621 290 16 16", "setfillstyle 1 0",
          "fillellipse 619 288 5 8"}},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        launcher piece = placed(c.colour, c.hand, c.x, c.y);
        piece.draw();
        EXPECT_EQ(capture.lines(), c.lines) << "hand " << c.hand;
    }
}

// The muzzle is filled with colour 4 and then with 0, twice over, and ending on 0 leaves it as
// draw painted it. shoot sets no drawing colour of its own, so the ellipses are outlined in
// whatever colour is in force.
TEST(Launcher, ShootFlashesTwiceThenThreeFallingTones) {
    trace_capture capture;
    launcher piece = placed(BROWN, -1, 621, 300);
    piece.shoot();
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"setfillstyle 1 4", "fillellipse 619 288 5 8", "delay 500",
                                        "setfillstyle 1 0", "fillellipse 619 288 5 8", "delay 200",
                                        "setfillstyle 1 4", "fillellipse 619 288 5 8", "delay 500",
                                        "setfillstyle 1 0", "fillellipse 619 288 5 8", "sound 250",
                                        "delay 50", "sound 100", "delay 70", "sound 70", "delay 60",
                                        "nosound"}));
}

TEST(Launcher, AfterShootItLooksAsAfterDraw) {
    for (int hand : {1, -1}) {
        pc::reset_machine();
        launcher piece = placed(BLUE, hand, hand > 0 ? 18 : 621, 300);
        // draw has to come first: it sets the outline colour 0 that shoot's ellipses go on using,
        // and gives the resting picture to compare with.
        piece.draw();
        const auto drawn = pc::screen().pixels;
        piece.shoot();
        EXPECT_TRUE(pc::screen().pixels == drawn) << "hand " << hand;
    }
}

// The arm is a line in the launcher's colour between two black ones, a column to either side. It
// runs from 18 + 8 to 18 + 18 for hand 1 and from 621 - 8 to 621 - 18 for hand -1. The short
// stroke from the disc is not an exact mirror image: it ends 23 columns from the foot on one side
// and 24 on the other, so flipping the sign does not give the expected value.
TEST(Launcher, VictoryArmDiscStrokeAndTauntForBothHands) {
    struct Case {
        COLORS colour;
        int hand, x;
        std::vector<std::string> lines;
    } cases[] = {
        {BLUE,
         1,
         18,
         {"setcolor 0", "line 25 275 35 253", "line 27 275 37 253", "setfillstyle 1 1",
          "fillellipse 38 249 8 8", "line 38 249 41 242", "setcolor 1", "line 26 275 36 253",
          "rand 0", "setcolor 1", "settextstyle 0 0 2", "settextjustify 1 1",
          "outtextxy 320 240 \"TAKE THAT, YOU BASTARD!\""}},
        {BROWN,
         -1,
         621,
         {"setcolor 0", "line 612 275 602 253", "line 614 275 604 253", "setfillstyle 1 6",
          "fillellipse 601 249 8 8", "line 601 249 597 242", "setcolor 6", "line 613 275 603 253",
          "rand 0", "setcolor 6", "settextstyle 0 0 2", "settextjustify 1 1",
          "outtextxy 320 240 \"TAKE THAT, YOU BASTARD!\""}},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        // With the draw held at 0 both hands show the same taunt, and only the colour set before
        // it differs.
        every_draw(0);
        launcher piece = placed(c.colour, c.hand, c.x, 300);
        piece.victory();
        EXPECT_EQ(capture.lines(), c.lines) << "hand " << c.hand;
    }
}

// The taunt is the draw modulo 10: 10 wraps round to the first, and 32767, the largest signed
// 16-bit value, gives number 7. Adding or removing a taunt would change what these two cases
// expect.
TEST(Launcher, EachDrawSelectsItsTaunt) {
    struct Case {
        int draw;
        const char *taunt;
    } cases[] = {
        {0, "TAKE THAT, YOU BASTARD!"},    {1, "SLEEP TIGHT, WORM!"},
        {2, "TAKE IT EASY, MR. TWILLET!"}, {3, "EAT YOUR CHICKEN, DORVIK!"},
        {4, "NOW WHO'S LAUGHING, PUNK!"},  {5, "HOW'S IT FEEL TO LOSE ALL THE TIME?"},
        {6, "WHY DO YOU EVEN BOTHER?"},    {7, "DON'T FEEL BAD, I'VE PLAYED TIER 3!"},
        {8, "LOOK ... ROAST WIMP!"},       {9, "HAPPY NOW? HUH? HAPPY??"},
        {10, "TAKE THAT, YOU BASTARD!"},   {32767, "DON'T FEEL BAD, I'VE PLAYED TIER 3!"},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        every_draw(c.draw);
        launcher piece = placed(BLUE, 1, 18, 300);
        piece.victory();
        const std::vector<std::string> texts = calls_named(capture.lines(), "outtextxy");
        std::string expected = "outtextxy 320 240 \"";
        expected += c.taunt;
        expected += "\"";
        // This check is fatal because texts[0] below needs an element to exist.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], expected) << "draw " << c.draw;
    }
}

} // namespace
