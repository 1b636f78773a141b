// The wind arrow and the score line: exact calls, and digits repainted so that
// only the current score shows.
#include "field/score.h"

#include "platform/framebuffer.h"
#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// playerptrs holds the addresses of this object's own members, so a copy would still point into
// the original. The tests therefore build one in place for each case and do not pass it around.
struct two_launchers {
    launcher left, right;
    launcher *playerptrs[2] = {&left, &right};
    two_launchers() {
        left.setparams(BLUE, 1);
        right.setparams(BROWN, -1);
        std::strcpy(left.name, "ADA");
        std::strcpy(right.name, "BOB");
    }
};

TEST(SetWind, ArrowForEachWind) {
    // The wind is windset * (draw % 41 - 20): draw 32767 leaves 8, and 8 - 20 = -12. The shaft is
    // 5 pixels long per unit of wind, so 40 spans columns 219 to 419, and the two head strokes run
    // 3 pixels back from the tip. Zero is handled like a negative wind, hence the right launcher's
    // colour and a head pointing left.
    struct Case {
        const char *what;
        int windset, draw, wind;
        std::vector<std::string> lines;
    } cases[] = {
        {"no wind points left in the right launcher's colour",
         0,
         31,
         0,
         {"setcolor 6", "line 319 473 319 473", "line 319 473 322 470", "line 319 473 322 476"}},
        {"wind 1",
         1,
         21,
         1,
         {"setcolor 1", "line 317 473 322 473", "line 322 473 319 470", "line 322 473 319 476"}},
        {"wind -1",
         1,
         19,
         -1,
         {"setcolor 6", "line 322 473 317 473", "line 317 473 320 470", "line 317 473 320 476"}},
        {"wind 40",
         2,
         40,
         40,
         {"setcolor 1", "line 219 473 419 473", "line 419 473 416 470", "line 419 473 416 476"}},
        {"wind -40",
         2,
         0,
         -40,
         {"setcolor 6", "line 419 473 219 473", "line 219 473 222 470", "line 219 473 222 476"}},
        {"draw 32767 gives -12",
         1,
         32767,
         -12,
         {"setcolor 6", "line 349 473 289 473", "line 289 473 292 470", "line 289 473 292 476"}},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        two_launchers players;
        every_draw(c.draw);
        EXPECT_EQ(SetWind(c.windset, players.playerptrs), c.wind) << c.what;
        // The draw must come first and just once, since the arrow depends on its result; a second
        // rand would make the traces differ.
        std::vector<std::string> expected = {"rand " + std::to_string(c.draw)};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(capture.lines(), expected) << c.what;
    }
}

TEST(PutScore, PaintsOverTheCurrentAndPreviousDigitThenWrites) {
    // Painting over covers the current digit and, when the score is above 0, the one before it: 3
    // paints "3" and "2", while 0 has no predecessor and paints just itself. That is enough as
    // long as a score rises by one between two calls.
    struct Case {
        const char *what;
        int points1, points2;
        std::vector<std::string> painted_over;
        std::vector<std::string> written;
    } cases[] = {
        {"start of a match",
         0,
         0,
         {"outtextxy 100 479 \"0\"", "outtextxy 550 479 \"0\""},
         {"outtextxy 100 479 \"0\"", "outtextxy 550 479 \"0\""}},
        {"first launcher went from 2 to 3",
         3,
         0,
         {"outtextxy 100 479 \"3\"", "outtextxy 100 479 \"2\"", "outtextxy 550 479 \"0\""},
         {"outtextxy 100 479 \"3\"", "outtextxy 550 479 \"0\""}},
        {"second launcher scored its first",
         1,
         1,
         {"outtextxy 100 479 \"1\"", "outtextxy 100 479 \"0\"", "outtextxy 550 479 \"1\"",
          "outtextxy 550 479 \"0\""},
         {"outtextxy 100 479 \"1\"", "outtextxy 550 479 \"1\""}},
        {"nine",
         0,
         9,
         {"outtextxy 100 479 \"0\"", "outtextxy 550 479 \"9\"", "outtextxy 550 479 \"8\""},
         {"outtextxy 100 479 \"0\"", "outtextxy 550 479 \"9\""}},
    };
    for (const Case &c : cases) {
        trace_capture capture;
        two_launchers players;
        players.left.points = static_cast<int16>(c.points1);
        players.right.points = static_cast<int16>(c.points2);
        PutScore(players.playerptrs);
        // The font and alignment are set before the first digit, because the digits painted over
        // must cover the same pixels as those written. Colour 10 is the grass they disappear into.
        std::vector<std::string> expected = {"settextstyle 0 0 1", "settextjustify 0 0",
                                             "setcolor 10"};
        expected.insert(expected.end(), c.painted_over.begin(), c.painted_over.end());
        // From here on the calls write in black. The names are written but never painted over, so
        // they appear in this half alone.
        expected.push_back("setcolor 0");
        expected.push_back("outtextxy 50 469 \"ADA\"");
        expected.push_back(c.written[0]);
        expected.push_back("outtextxy 500 469 \"BOB\"");
        expected.push_back(c.written[1]);
        EXPECT_EQ(capture.lines(), expected) << c.what;
    }
}

// The bottom strip, painted grass as a fresh field leaves it.
void paint_strip_grass() {
    for (int y = 440; y <= BOTTOM; ++y) {
        for (int x = 0; x < 640; ++x) {
            pc::putpixel(x, y, GRASS);
        }
    }
}

// One copy spans the rows from 440 to BOTTOM, which relies on the rows lying next to each other in
// memory, 640 bytes apart. Being a copy, it survives the reset that follows.
std::vector<std::uint8_t> strip() {
    const pc::framebuffer &screen = pc::screen();
    return std::vector<std::uint8_t>(screen.row(440), screen.row(BOTTOM) + 640);
}

TEST(PutScore, AfterAPointTheStripShowsOnlyTheNewDigit) {
    // These starting scores cover leaving 0, two ordinary steps, and the step from 8 to 9, the
    // last one that stays a single digit.
    for (int before : {0, 1, 2, 8}) {
        two_launchers players;
        pc::reset_machine();
        paint_strip_grass();
        players.left.points = static_cast<int16>(before);
        players.right.points = static_cast<int16>(before);
        PutScore(players.playerptrs);
        players.left.addpoint();
        PutScore(players.playerptrs);
        // The repeated call shows that repainting an unchanged score leaves the picture as it is.
        PutScore(players.playerptrs);
        const std::vector<std::uint8_t> repainted = strip();

        // The reference picture: a clean strip with the same scores written once. A pixel left
        // over from the old digit would make the two strips differ.
        pc::reset_machine();
        paint_strip_grass();
        PutScore(players.playerptrs);
        EXPECT_EQ(repainted, strip()) << "from " << before;
    }
}

} // namespace
