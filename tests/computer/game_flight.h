// The game's own flight of one shot, run on the headless headless: where the
// ball ended, what the hit tests said and the ground after its crater, to
// hold the computer's trial shots against.
#pragma once

#include "actors/ball.h"
#include "base/view.h"
#include "game/flight.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/run.h"

#include <algorithm>
#include <vector>

namespace computer_test {

struct flown {
    int16 x = 0;
    int16 y = 0;
    bool hit_self = false;
    bool hit_target = false;
    std::vector<int16> ground;
};

// `shooter` fires as the turn does, with the view's weather.
inline flown game_flight(const gameview &view, int shooter, int speed, int angle) {
    flown out;
    out.ground.assign(view.ground, view.ground + FIELD_WIDTH);
    launcher players[2];
    for (int side = 0; side < 2; ++side) {
        players[side].setparams(side == 0 ? BLUE : BROWN, view.facing[side]);
        players[side].putposition(view.foot_column[side], view.foot_row[side]);
    }
    launcher &firing = players[shooter];
    launcher &other = players[1 - shooter];
    pc::headless::script_keys no_keys("");
    pc::headless::backend headless(no_keys, 5);
    pc::run(headless, [&] {
        const auto typed_speed = static_cast<float>(speed);
        ball shot(firing.XCo, firing.YCo - firing.radius,
                  firing.hand * static_cast<double>(typed_speed),
                  static_cast<double>(static_cast<float>(angle)), DARKGRAY);
        Shoot(&shot, static_cast<float>(view.gravity), view.drag, static_cast<float>(view.wind),
              out.ground.data(), &firing);
        out.x = shot.xCo;
        out.y = shot.yCo;
        out.hit_self = shot.didhit(&firing, &other) != 0;
        out.hit_target = !out.hit_self && shot.didhit(&other, &firing) != 0;
    });
    return out;
}

} // namespace computer_test
