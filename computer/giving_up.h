// When the computer gives a fall up, with the speed 999 as a person may: only
// when neither side has a hit on the ground as it stands, and several turns
// in a row have brought neither side's nearest miss any nearer, so that a
// fall a person could still open by digging is never given up while digging
// still gains ground.
#pragma once

#include "computer/aim.h"

#include <climits>

namespace computer {

// Own turns in a row without a hit for either side and without either
// nearest miss coming nearer, after which the computer gives up.
constexpr int PATIENCE = 3;
// Whatever the other side might do, the computer gives up at this turn of
// its own in one fall if it has no hit of its own.
constexpr int LAST_OWN_TURN = 100;
// Craters dug in thought where the nearest miss lands, before giving up.
constexpr int DIGS_FORESEEN = 6;
// The searches that only judge whether giving up is fair (the other side's
// field, the field after the foreseen craters) take a coarser look, so that a
// turn without a hit costs little more than one with a hit.
constexpr long LOOK_BUDGET = FRAME_BUDGET / 4;

// Whether a person who kept firing the nearest miss, digging where it lands,
// would open a way: a hit for either side once DIGS_FORESEEN craters are dug.
bool digging_opens_a_way(const gameview &view, int shooter, const shot &nearest);

class giving_up {
  public:
    void new_fall() { *this = giving_up(); }

    // Told at each own turn what the search found for each side; true if
    // the computer gives the fall up at this turn.
    bool now(const search_result &own, const search_result &other);

  private:
    int own_turns_ = 0;
    int turns_without_gain_ = 0;
    int nearest_own_ = INT_MAX; // the nearest misses of the fall so far
    int nearest_other_ = INT_MAX;
};

} // namespace computer
