// Reading a trace back: each line checked against the shape of its call, the
// drawing and console calls kept with their values for a replay.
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
// returns false with "line N: reason" in `error` (if given) and keeps nothing;
// so too for a text without one call this version knows (an empty one too).
bool parse_trace(std::string_view trace, std::vector<replay_call> &calls, std::string *error);

} // namespace pc
