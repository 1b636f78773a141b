// Replaying a trace draws exactly what the calls drew when they were made,
// skips the calls that do not draw, and refuses a malformed line untouched.
#include "harness/replay.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/internal.h"
#include "platform/pc.h"
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A small run as the game would have traced it: drawing and console calls
// mixed with calls the replay must skip.
const char *const RECORDED = R"(registerbgifont
registerbgidriver
initgraph 0 ""
time 7
srand 7
setcolor 4
setfillstyle 1 14
fillellipse 320 240 50 30
line 0 0 639 479
line -10 5 700 5
putpixel 639 479 12
putpixel 0 0 9
putpixel 640 10 3
rand 16838
setcolor 15
line 100 400 200 400
line 100 400 100 470
line 200 400 200 470
line 100 470 200 470
setfillstyle 1 2
floodfill 150 430 15
settextstyle 1 0 4
settextjustify 1 1
outtextxy 320 100 "Say \"hi\" \\o/"
settextstyle 0 0 2
settextjustify 0 2
outtextxy 10 10 "Ada"
getch 13
gotoxy 62 2
printf "Speed: \x00\x1b\xc8|"
sound 250
delay 15
nosound
printf "\b\b\rline\n\tend"
fopen "rules.txt" "r" ok
fputs "from the rules\r\n"
fclose
closegraph
end keys
)";

// The same calls, made directly.
void draw_directly() {
    // The calls below must stay in step with the drawing lines of RECORDED: the first test
    // compares the trace they leave with those lines, text for text.
    int graph_driver = 0;
    int graph_mode = 0;
    pc::initgraph(&graph_driver, &graph_mode, "");
    pc::setcolor(4);
    pc::setfillstyle(1, 14);
    pc::fillellipse(320, 240, 50, 30);
    pc::line(0, 0, 639, 479);
    // Both ends lie outside the columns 0 to 639, so the direct call and the replay have to clip
    // alike.
    pc::line(-10, 5, 700, 5);
    pc::putpixel(639, 479, 12);
    pc::putpixel(0, 0, 9);
    // Column 640 is one past the last, so this pixel is off the screen.
    pc::putpixel(640, 10, 3);
    pc::setcolor(15);
    // Four lines close a box from (100, 400) to (200, 470) in colour 15. They must come before the
    // floodfill, which starts inside at (150, 430) and stops at colour 15; a gap in the outline
    // would let the fill run out over the screen.
    pc::line(100, 400, 200, 400);
    pc::line(100, 400, 100, 470);
    pc::line(200, 400, 200, 470);
    pc::line(100, 470, 200, 470);
    pc::setfillstyle(1, 2);
    pc::floodfill(150, 430, 15);
    pc::settextstyle(1, 0, 4);
    pc::settextjustify(1, 1);
    pc::outtextxy(320, 100, "Say \"hi\" \\o/");
    pc::settextstyle(0, 0, 2);
    pc::settextjustify(0, 2);
    pc::outtextxy(10, 10, "Ada");
    pc::gotoxy(62, 2);
    // The zero byte goes in through %c because a zero in the format itself would end the string
    // there. The recorded line shows it as \x00.
    pc::printf("Speed: %c\x1b\xc8|", 0);
    pc::printf("\b\b\rline\n\tend");
    // In RECORDED this text stands between an fopen and an fclose, which drawing_lines drops; only
    // the fputs itself reaches the screen.
    pc::fputs("from the rules\r\n", pc::console);
    pc::closegraph();
}

// The call names that drawing_lines keeps. If a call that the replay traces were missing here, it
// would be dropped from the expected text and the trace comparison would fail.
const char *const DRAWING_NAMES[] = {"initgraph",    "closegraph",   "clearviewport",  "setcolor",
                                     "setfillstyle", "fillellipse",  "line",           "putpixel",
                                     "floodfill",    "settextstyle", "settextjustify", "outtextxy",
                                     "gotoxy",       "printf",       "fputs"};

// The lines of `trace` that the replay draws, in order.
std::string drawing_lines(const std::string &trace) {
    std::istringstream in(trace);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        // For a call without arguments, such as closegraph, find gives npos and substr takes the
        // whole line.
        const std::string name = line.substr(0, line.find(' '));
        if (std::find(std::begin(DRAWING_NAMES), std::end(DRAWING_NAMES), name) !=
            std::end(DRAWING_NAMES)) {
            kept += line + '\n';
        }
    }
    return kept;
}

// What a run leaves behind, for comparison. The framebuffer is held by value, so the direct run's
// picture survives the reset and the drawing of the second run.
struct machine_picture {
    pc::framebuffer fb;
    int column = 0;
    int row = 0;
};

machine_picture picture_now() { return {pc::screen(), pc::cursor().column, pc::cursor().row}; }

// Starts from a screen full of one colour, so that what initgraph clears shows.
void power_on_with_noise() {
    pc::reset_machine();
    // Filled after the reset, so that the reset cannot wipe the noise away.
    pc::screen().pixels.fill(5);
}

// Runs the same drawing twice from the same start, once by direct calls and once from the recorded
// text, and compares trace, pixels and cursor.
TEST(Replay, ReproducesThePixelsAndCursorOfTheSameCallsMadeDirectly) {
    pc::trace_to_memory();
    power_on_with_noise();
    draw_directly();
    const machine_picture direct = picture_now();
    // Has to be taken before trace_to_memory is called again for the replay, whose trace is
    // expected to hold its own calls alone.
    const std::string direct_trace = pc::traced_text();

    pc::trace_to_memory();
    power_on_with_noise();
    std::string error;
    ASSERT_TRUE(harness::replay_trace(std::string_view(RECORDED), &error)) << error;
    const machine_picture replayed = picture_now();
    const std::string replayed_trace = pc::traced_text();
    pc::trace_off();

    // Checks the test's own data first: if draw_directly and RECORDED have drifted apart, this
    // message says so, and the pixel differences below mean nothing.
    EXPECT_EQ(direct_trace, drawing_lines(RECORDED)) << "the recorded run is not these calls";
    EXPECT_EQ(replayed_trace, direct_trace);
    EXPECT_TRUE(replayed.fb.pixels == direct.fb.pixels);
    EXPECT_EQ(replayed.column, direct.column);
    EXPECT_EQ(replayed.row, direct.row);
    // The line from (0, 0) to (639, 479) drew both corners in colour 4 before putpixel set them,
    // so 12 and 9 also show that the order of the calls was kept.
    EXPECT_EQ(replayed.fb.at(639, 479), 12);
    EXPECT_EQ(replayed.fb.at(0, 0), 9);
    // No call in the run draws in colour 5, so any 5 left over would be noise that initgraph did
    // not clear.
    EXPECT_EQ(std::count(replayed.fb.pixels.begin(), replayed.fb.pixels.end(), 5), 0)
        << "initgraph clears the screen";
}

TEST(Replay, ReadsAStreamAndToleratesOtherCallsCrLfAndAMissingLastLineEnd) {
    pc::reset_machine();
    // "later" is no known call but is well formed, with a number, a string, a bare word and a
    // negative number, so it is skipped. Lines after "end" are still replayed, and the last
    // putpixel has no line end.
    std::istringstream trace("putpixel 1 1 4\r\nlater 3 \"x\" ok -2\r\nend return\nputpixel 2 2 5");
    std::string error;
    ASSERT_TRUE(harness::replay_trace(trace, &error)) << error;
    EXPECT_EQ(pc::screen().at(1, 1), 4);
    EXPECT_EQ(pc::screen().at(2, 2), 5);
}

TEST(Replay, ClearviewportBlackensTheWholeScreen) {
    power_on_with_noise();
    // Also shows that the error pointer may be null when the trace is good.
    ASSERT_TRUE(
        harness::replay_trace(std::string_view("putpixel 3 3 4\nclearviewport\n"), nullptr));
    EXPECT_EQ(std::count(pc::screen().pixels.begin(), pc::screen().pixels.end(), 0),
              pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT);
}

TEST(Replay, ParsedCallsCarryTheirValues) {
    std::vector<pc::replay_call> calls;
    std::string error;
    ASSERT_TRUE(
        pc::parse_trace("delay 15\nfillellipse -3 4 5 -6\nprintf \"a\\x00\"\n", calls, &error))
        << error;
    // Three lines give two calls: delay draws nothing and leaves no entry.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, pc::replay_kind::fillellipse);
    EXPECT_EQ(calls[0].numbers, (std::array<int, 4>{-3, 4, 5, -6}));
    EXPECT_EQ(calls[1].kind, pc::replay_kind::printf);
    // The length is given because the string would otherwise end at its zero byte and be just "a".
    EXPECT_EQ(calls[1].text, std::string("a\0", 2));
}

// A trace with one faulty line, and that line's number counted from 1.
struct malformed_case {
    std::string trace;
    int line;
};

class ReplayMalformed : public testing::TestWithParam<malformed_case> {};

// Several cases have a good clearviewport ahead of the faulty line, yet the noise must remain
// whole. That holds only if the entire trace is checked before the first call is drawn.
TEST_P(ReplayMalformed, NamesTheLineAndDrawsNothing) {
    power_on_with_noise();
    std::string error;
    EXPECT_FALSE(harness::replay_trace(std::string_view(GetParam().trace), &error));
    EXPECT_EQ(error.rfind("line " + std::to_string(GetParam().line) + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // Every pixel must still have the noise colour; a single executed clearviewport would bring
    // the count to 0.
    EXPECT_EQ(std::count(pc::screen().pixels.begin(), pc::screen().pixels.end(), 5),
              pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT);
}

// Spacing is strict: one space between the parts, none at either end, and no empty lines. Calls
// that the replay skips are checked too, so getch without its number, end without its word and
// fopen with one string are faults. 99999999999 is refused because it does not fit in an int.
INSTANTIATE_TEST_SUITE_P(
    EveryKindOfFault, ReplayMalformed,
    testing::Values(
        malformed_case{"setcolor\n", 1}, malformed_case{"clearviewport\nsetcolor x\n", 2},
        malformed_case{"clearviewport\nline 1 2 3\n", 2}, malformed_case{"line 1 2 3 4 5\n", 1},
        malformed_case{"setcolor  4\n", 1}, malformed_case{"setcolor 4 \n", 1},
        malformed_case{" setcolor 4\n", 1}, malformed_case{"setcolor 4\"x\"\n", 1},
        malformed_case{"setcolor 4.5\n", 1},
        malformed_case{"clearviewport\nouttextxy 1 2 \"abc\n", 2},
        malformed_case{"outtextxy 1 2 \"a\\qb\"\n", 1}, malformed_case{"outtextxy 1 2 \"a\"b\n", 1},
        malformed_case{"printf \"\\x4\"\n", 1}, malformed_case{"printf abc\n", 1},
        malformed_case{"putpixel 1 2 99999999999\n", 1},
        malformed_case{"clearviewport\n\nclearviewport\n", 2}, malformed_case{"Setcolor 4\n", 1},
        malformed_case{"getch\n", 1}, malformed_case{"clearviewport\nclearviewport\nend\n", 3},
        malformed_case{"fopen \"rules.txt\" ok\n", 1}));

} // namespace
