// A trial shot: the turn's ball, the flight's frames and the hit tests in the
// game's order, with the same single-precision values the turn passes on.
#include "computer/trial.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace computer {

namespace {

// The hit test's box around a launcher's foot (actors/impact.cpp).
constexpr int HIT_COLUMNS = 10;
constexpr int HIT_ROWS_BELOW_FOOT = 20;

int distance_outside(const ball &shot, const launcher &target) {
    const int columns = std::abs(static_cast<int16>(shot.xCo - target.XCo));
    const int rows = static_cast<int16>(shot.yCo - target.YCo);
    return std::max(0, columns - HIT_COLUMNS) + std::max(0, rows - HIT_ROWS_BELOW_FOOT);
}

// Without wind, drag shrinks a speed by the same part every frame, so all the
// way still to go is at most speed * TIMESTEP / drag; a position whose pixel
// lies farther than that from its edges keeps its pixel for ever.
bool pixel_fixed(double position, double speed, float drag) {
    const double still_to_go = std::fabs(speed) * static_cast<double>(TIMESTEP) / drag;
    const double to_edge =
        std::min(position - std::floor(position), std::ceil(position) - position);
    return still_to_go + 1e-6 < to_edge;
}

bool clear_of(const ball &shot, const launcher &piece) {
    return std::abs(static_cast<int16>(shot.xCo - piece.XCo)) > HIT_COLUMNS;
}

// A ball that can never change its pixel again: it hangs there until the cap.
bool at_rest(const ball &shot, const turn_field &field) {
    return field.gravity == 0.0f && pixel_fixed(shot.xval, shot.hspeed, field.drag) &&
           pixel_fixed(shot.yval, shot.vspeed, field.drag);
}

// A ball whose column is fixed away from both launchers can end in neither box.
bool settled_clear(const ball &shot, const turn_field &field) {
    return pixel_fixed(shot.xval, shot.hspeed, field.drag) && clear_of(shot, field.shooter) &&
           clear_of(shot, field.target);
}

// Looked at only every so many frames: the look costs more than a frame.
constexpr int SETTLE_LOOK = 16;

} // namespace

turn_field field_for(const gameview &view, int shooter) {
    turn_field field;
    field.ground = view.ground;
    const int other = 1 - shooter;
    field.shooter.setparams(BLUE, view.facing[shooter]);
    field.shooter.putposition(view.foot_column[shooter], view.foot_row[shooter]);
    field.shooter.radius = view.radius[shooter];
    field.target.setparams(BROWN, view.facing[other]);
    field.target.putposition(view.foot_column[other], view.foot_row[other]);
    field.target.radius = view.radius[other];
    field.gravity = static_cast<float>(view.gravity);
    field.drag = view.drag;
    field.wind = static_cast<float>(view.wind);
    return field;
}

flight_end fly(const turn_field &field, int speed, int angle, int frame_limit, flight_kind kind) {
    const launcher &from = field.shooter;
    // The turn types whole numbers, holds them as floats and widens them.
    ball shot(from.XCo, from.YCo - from.radius,
              from.hand * static_cast<double>(static_cast<float>(speed)),
              static_cast<double>(static_cast<float>(angle)), DARKGRAY);
    const int last_frame = std::min(frame_limit, FLIGHT_FRAME_LIMIT);
    const bool shortcuts = kind == flight_kind::search && field.wind == 0.0f && field.drag > 0.0f;
    int frames = 0;
    bool landed = false;
    bool settled = false;
    int at_rest_after = 0;
    while (shot.dead == 0 && frames < last_frame) {
        ++frames;
        shot.calculate(field.gravity, field.drag, field.wind);
        if (shot.lands(field.ground)) {
            landed = true;
            shot.dead = 1;
        } else if (shortcuts && frames % SETTLE_LOOK == 0) {
            if (at_rest(shot, field)) {
                at_rest_after = frames;
                frames = FLIGHT_FRAME_LIMIT;
                break;
            }
            if (settled_clear(shot, field)) {
                settled = true;
                break;
            }
        }
    }
    flight_end end;
    end.settled = settled;
    end.x = shot.xCo;
    end.y = shot.yCo;
    end.frames = frames;
    end.simulated = at_rest_after > 0 ? at_rest_after : frames;
    end.landed = landed;
    end.off_field = shot.xCo <= LEFT || shot.xCo >= RIGHT;
    end.miss = (shot.xCo - field.target.XCo) * from.hand;
    end.distance = distance_outside(shot, field.target);
    // The shooter's own launcher is tested first: a ball there scores for the other.
    if (shot.dead == 0 && frames < FLIGHT_FRAME_LIMIT && !settled) {
        end.result = outcome::unfinished;
    } else if (shot.reaches(&field.shooter)) {
        end.result = outcome::own_goal;
    } else if (shot.reaches(&field.target)) {
        end.result = outcome::hit;
    }
    return end;
}

} // namespace computer
