// The hard search's hit, if it finds one, bounds the flights: every shot is
// then flown only as long as the shortest hit known so far, since a longer
// flight cannot be a shorter hit. Without one, every flight goes to the cap.
#include "bench/computer/solver.h"

#include "computer/aim.h"

namespace computer_bench {

verdict solve(const computer::turn_field &field, bool shortest) {
    verdict found;
    const computer::search_result searched = computer::search_shots(field);
    int bound = FLIGHT_FRAME_LIMIT + 1;
    if (searched.hit) {
        found = {true, searched.hit->end.frames, searched.hit->speed, searched.hit->angle};
        bound = found.shortest_frames;
    }
    for (int angle = 0; angle < 360 && (shortest || !found.hit_exists); ++angle) {
        for (int speed = 0; speed <= computer::HIGHEST_SPEED; ++speed) {
            const computer::flight_end end =
                computer::fly(field, speed, angle, bound - 1, computer::flight_kind::search);
            if (end.result == computer::outcome::hit && end.frames < bound) {
                found = {true, end.frames, speed, angle};
                bound = end.frames;
            }
        }
    }
    return found;
}

} // namespace computer_bench
