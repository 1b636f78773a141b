// One trial shot, flown with the game's ball and flight rules but drawn nowhere.
#pragma once

#include "actors/ball.h"
#include "base/view.h"
#include "game/flight.h"

namespace computer {

// The field of one turn as the player at turn sees it.
struct turn_field {
    const int16 *ground = nullptr; // the view's terrain, craters included
    launcher shooter;
    launcher target;
    float gravity = 0.0f;
    float drag = 0.0f;
    float wind = 0.0f;
};

turn_field field_for(const gameview &view, int shooter);

enum class outcome {
    miss,
    hit,
    own_goal,
    unfinished, // still flying when the trial's own frame limit came
};

struct flight_end {
    int16 x = 0; // where the flight ended
    int16 y = 0;
    int frames = 0;         // the flight's, as the game flies it
    int simulated = 0;      // frames this trial worked out: fewer where it stopped early
    bool landed = false;    // on the ground, where the game digs a crater
    bool off_field = false; // gone past a side of the field
    outcome result = outcome::miss;
    // Columns beyond (positive) or short of (negative) the target's foot,
    // counted in the direction the shooter fires.
    int miss = 0;
    // How far the end lies outside the box the hit test accepts: columns
    // beside it plus rows below it; 0 for a hit.
    int distance = 0;
    // Stopped early by a search's shortcut: the ball's column can no longer
    // change and lies clear of both launchers, so the flight cannot end in
    // either's box; `y` and `frames` are where it was then.
    bool settled = false;
};

enum class flight_kind {
    exact,  // every frame as the game flies it
    search, // as exact, but stopped once the outcome can no longer change
};

// Flies speed and angle as the turn would, the frame cap included. A flight
// still going after `frame_limit` frames (less than the game's cap) stops
// there as unfinished.
flight_end fly(const turn_field &field, int speed, int angle, int frame_limit = FLIGHT_FRAME_LIMIT,
               flight_kind kind = flight_kind::exact);

} // namespace computer
