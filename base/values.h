// The values every part of the game shares: the screen's bounds, the ball's
// radius, the frame time, the time step and the field's two colours. They sit
// at the bottom of the game so that field/, actors/ and dialogue/ include them
// without reaching up into game/.
#pragma once

#include "platform/pc.h"

#include <cstdint>

using pc::BLACK;
using pc::BLUE;
using pc::BROWN;
using pc::COLORS;
using pc::CYAN;
using pc::DARKGRAY;
using pc::GREEN;
using pc::LIGHTBLUE;
using pc::LIGHTCYAN;
using pc::LIGHTGRAY;
using pc::LIGHTGREEN;
using pc::LIGHTMAGENTA;
using pc::LIGHTRED;
using pc::MAGENTA;
using pc::RED;
using pc::WHITE;
using pc::YELLOW;

// The game's numbers are 16-bit, as on the PC it was made for.
using int16 = std::int16_t;

constexpr int LEFT = 0;
constexpr int TOP = 0;
constexpr int RIGHT = 639;
constexpr int BOTTOM = 479;
constexpr int RAD = 4;        // the ball's radius
constexpr int GAMESPEED = 15; // milliseconds per frame of a flight

constexpr int FIELD_WIDTH = 640; // entries of the terrain array, one per column

constexpr float TIMESTEP = 0.1f; // single precision, as the motion is specified
constexpr COLORS SKY = LIGHTGRAY;
constexpr COLORS GRASS = LIGHTGREEN;
