// Fields for the computer player's tests: the game's terrain from a seed,
// with the launchers where the match loop puts them and chosen weather.
#pragma once

#include "base/view.h"
#include "field/terrain.h"
#include "platform/pc.h"

namespace computer_test {

inline gameview seeded_view(unsigned seed, int gravity, int drag_units, int wind) {
    gameview view;
    pc::srand(seed);
    SetGround(view.ground, pc::rand() % 320 + 80);
    view.gravity = gravity;
    view.drag = static_cast<float>(drag_units * 0.001);
    view.wind = wind;
    view.fall = static_cast<int>(seed) + 1;
    const int columns[2] = {18, RIGHT - 18};
    for (int side = 0; side < 2; ++side) {
        view.foot_column[side] = static_cast<int16>(columns[side]);
        view.foot_row[side] = view.ground[columns[side]];
        view.radius[side] = 16;
        view.facing[side] = static_cast<int16>(side == 0 ? 1 : -1);
    }
    return view;
}

} // namespace computer_test
