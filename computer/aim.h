// The computer player (this folder): it reads the game's view, aims with the
// game's own physics and types its answers like a person. This file: the aim,
// a search of the speeds and angles a player may type for a shot that hits,
// the shortest it finds, and else for the miss that comes nearest.
#pragma once

#include "computer/trial.h"

#include <optional>

namespace computer {

constexpr int HIGHEST_SPEED = 998; // 999 gives the fall up
constexpr int GIVE_UP_SPEED = 999;
constexpr int FAVOURITE_ANGLE = 45;

struct shot {
    int speed = 0;
    int angle = FAVOURITE_ANGLE;
    flight_end end;
};

// Every search stops after this many frames of trial flights in all, so a
// field where nothing hits costs no more than a bounded time; frames, not
// a clock, so that every machine decides the same.
constexpr long FRAME_BUDGET = 2000000;

struct search_result {
    std::optional<shot> hit; // the hit with the shortest flight found
    // The miss that ends nearest the target's hit box, on the field where any
    // does, never on the shooter's own launcher where any other does.
    shot nearest;
    long frames = 0; // spent on trial flights
};

search_result search_shots(const turn_field &field, long frame_budget = FRAME_BUDGET);

// The hit if the search found one, else the nearest miss.
shot best_shot(const turn_field &field, long frame_budget = FRAME_BUDGET);

} // namespace computer
