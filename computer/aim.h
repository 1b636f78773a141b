// The computer player (this folder): it reads the game's view, aims with the
// game's own physics and types its answers like a person. This file: the aim,
// a search of the speeds and angles a player may type for the shot that hits,
// or for the one that lands a given distance from the target.
#pragma once

#include "computer/trial.h"

namespace computer {

constexpr int HIGHEST_SPEED = 998; // 999 would give the fall up
constexpr int FAVOURITE_ANGLE = 45;

struct aim {
    int speed = 0;
    int angle = FAVOURITE_ANGLE;
    trial result;
};

// Every search stops after this many frames of trial flights in all, so a
// field where nothing hits is answered as fast as any other.
constexpr long FRAME_BUDGET = 1000000;

// A hit if the angles tried within the budget allow one (the one nearest the
// target's foot at the most favoured angle), else the nearest miss that does
// not hit the shooter's own launcher.
aim best_shot(const range &field, long frame_budget = FRAME_BUDGET);

// The speed at `angle` whose landing comes nearest `miss` columns beyond the
// target's foot (negative: short of it).
aim shot_landing_at(const range &field, int angle, int miss, long frame_budget = FRAME_BUDGET);

} // namespace computer
