// Replaying a trace: the graphics and console calls of a recorded run drawn
// again on the screen without the game, to render or to measure any run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class replay_kind : std::uint8_t {
    initgraph,
    closegraph,
    clearviewport,
    setcolor,
    setfillstyle,
    fillellipse,
    line,
    putpixel,
    floodfill,
    settextstyle,
    settextjustify,
    outtextxy,
    gotoxy,
    printf,
    fputs
};

// One drawing or console call of a trace, with its values.
struct replay_call {
    replay_kind kind = replay_kind::clearviewport;
    std::array<int, 4> numbers{};
    std::string text; // initgraph's path, outtextxy's, printf's and fputs' text
};

// Reads the quoted trace string that starts at line[pos], undoing its escapes,
// and leaves `pos` just past the closing quote. False if it is not well formed.
bool unquote(std::string_view line, std::size_t &pos, std::string &text);

// Reads a whole trace. Lines of calls that do not draw (getch, delay, sound,
// rand, time, fopen, end, ...) are checked and dropped. On a malformed line
// returns false with "line N: reason" in `error` (if given) and keeps nothing.
bool parse_trace(std::string_view trace, std::vector<replay_call> &calls, std::string *error);

// Makes the calls on the current screen, console cursor and drawing state, as
// the game made them; printf's and fputs' bytes reach the console exactly.
void run_calls(const std::vector<replay_call> &calls);

// parse_trace then run_calls: nothing is drawn when a line is malformed.
bool replay_trace(std::string_view trace, std::string *error);
bool replay_trace(std::istream &trace, std::string *error);

} // namespace pc
