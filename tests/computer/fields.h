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
    for (int i = 0; i < 2; ++i) {
        view.foot_x[i] = static_cast<int16>(columns[i]);
        view.foot_y[i] = view.ground[columns[i]];
        view.radius[i] = 16;
        view.facing[i] = static_cast<int16>(i == 0 ? 1 : -1);
    }
    return view;
}

} // namespace computer_test
