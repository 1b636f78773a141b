// The speeds a match file plays at on the desktop, slowest first: the name
// --speed takes, the name the window's note shows, and the factor on the
// recorded times (0 for the last, which gives every key at once).
#pragma once

#include <string>

namespace app {

struct playback_speed {
    const char *option;
    const char *shown;
    double factor;
};

constexpr playback_speed PLAYBACK_SPEEDS[] = {
    {"0.5", "1/2x", 0.5},
    {"1", "1x", 1},
    {"2", "2x", 2},
    {"4", "4x", 4},
    {"max", "as fast as possible", 0},
};
constexpr int SPEED_COUNT = sizeof PLAYBACK_SPEEDS / sizeof PLAYBACK_SPEEDS[0];
constexpr int AS_RECORDED = 1;           // the index of 1x
constexpr int FASTEST = SPEED_COUNT - 1; // the index of "as fast as possible"

// "0.5, 1, 2, 4 or max", for the option's help and its refusal.
inline std::string speed_choices() {
    std::string text;
    for (int index = 0; index < SPEED_COUNT; ++index) {
        text += index == 0 ? "" : index == FASTEST ? " or " : ", ";
        text += PLAYBACK_SPEEDS[index].option;
    }
    return text;
}

} // namespace app
