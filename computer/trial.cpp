// A trial shot: the turn's ball, the flight's frames and the hit tests in the
// game's order, with the same single-precision values the turn passes on.
#include "computer/trial.h"

#include "game/flight.h"

namespace computer {

range range_of(const gameview &view, int shooter) {
    range field;
    field.ground = view.ground;
    const int other = 1 - shooter;
    field.shooter.setparams(BLUE, view.facing[shooter]);
    field.shooter.putposition(view.foot_x[shooter], view.foot_y[shooter]);
    field.shooter.radius = view.radius[shooter];
    field.target.setparams(BROWN, view.facing[other]);
    field.target.putposition(view.foot_x[other], view.foot_y[other]);
    field.target.radius = view.radius[other];
    field.gravity = static_cast<float>(view.gravity);
    field.drag = view.drag;
    field.wind = static_cast<float>(view.wind);
    return field;
}

trial fly(const range &field, int speed, int angle) {
    const launcher &from = field.shooter;
    // The turn types whole numbers, holds them as floats and widens them.
    ball shot(from.XCo, from.YCo - from.radius,
              from.hand * static_cast<double>(static_cast<float>(speed)),
              static_cast<double>(static_cast<float>(angle)), DARKGRAY);
    int frames = 0;
    bool landed = false;
    while (shot.dead == 0) {
        ++frames;
        shot.calculate(field.gravity, field.drag, field.wind);
        if (shot.lands(field.ground)) {
            landed = true;
            shot.dead = 1;
        }
        if (frames == FLIGHT_FRAME_LIMIT) {
            shot.dead = 1;
        }
    }
    trial end;
    end.x = shot.xCo;
    end.y = shot.yCo;
    end.frames = frames;
    end.landed = landed;
    end.miss = (shot.xCo - field.target.XCo) * from.hand;
    // The shooter's own launcher is tested first: a ball there scores for the other.
    if (shot.reaches(&field.shooter)) {
        end.result = outcome::own_goal;
    } else if (shot.reaches(&field.target)) {
        end.result = outcome::hit;
    }
    return end;
}

} // namespace computer
