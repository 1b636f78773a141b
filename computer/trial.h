// One trial shot, flown with the game's ball and flight rules but drawn nowhere.
#pragma once

#include "actors/ball.h"
#include "base/view.h"

namespace computer {

// The field of one turn as the player at turn sees it.
struct range {
    const int16 *ground = nullptr; // the view's terrain, craters included
    launcher shooter;
    launcher target;
    float gravity = 0.0f;
    float drag = 0.0f;
    float wind = 0.0f;
};

range range_of(const gameview &view, int shooter);

enum class outcome { miss, hit, own_goal };

struct trial {
    int16 x = 0; // where the flight ended
    int16 y = 0;
    int frames = 0;
    bool landed = false; // on the ground, where the game digs a crater
    outcome result = outcome::miss;
    // Columns beyond (positive) or short of (negative) the target's foot,
    // counted in the direction the shooter fires.
    int miss = 0;
};

// Flies speed and angle as the turn would, the frame cap included.
trial fly(const range &field, int speed, int angle);

} // namespace computer
