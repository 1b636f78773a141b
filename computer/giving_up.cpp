// The rule counts the computer's own turns: a whole match of two computers
// ends, since each turn without a gain brings the end nearer and a gain can
// come only so often (a distance in whole columns and rows only shrinks).
#include "computer/giving_up.h"

#include <algorithm>

namespace computer {

bool digging_opens_a_way(const gameview &view, int shooter, const shot &nearest) {
    gameview dug = view;
    const turn_field field = field_for(dug, shooter);
    for (int crater = 0; crater < DIGS_FORESEEN; ++crater) {
        const flight_end end = fly(field, nearest.speed, nearest.angle);
        if (!end.landed) {
            break;
        }
        const ball landing(end.x, end.y, 0.0, 0.0, DARKGRAY);
        landing.dig(dug.ground);
    }
    return search_shots(field, LOOK_BUDGET).hit ||
           search_shots(field_for(dug, 1 - shooter), LOOK_BUDGET).hit;
}

bool giving_up::now(const search_result &own, const search_result &other) {
    ++own_turns_;
    if (own.hit) {
        return false;
    }
    if (own_turns_ >= LAST_OWN_TURN) {
        return true;
    }
    if (other.hit) {
        return false;
    }
    const int own_distance = own.nearest.end.distance;
    const int other_distance = other.nearest.end.distance;
    const bool gained = own_distance < nearest_own_ || other_distance < nearest_other_;
    nearest_own_ = std::min(nearest_own_, own_distance);
    nearest_other_ = std::min(nearest_other_, other_distance);
    turns_without_gain_ = gained ? 0 : turns_without_gain_ + 1;
    return turns_without_gain_ >= PATIENCE;
}

} // namespace computer
