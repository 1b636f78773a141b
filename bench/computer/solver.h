// The exhaustive solver: every speed 0-998 at every angle 0-359 flown on a
// field, to say whether any shot hits and which hit has the shortest flight.
#pragma once

#include "computer/trial.h"

namespace computer_bench {

struct verdict {
    bool hit_exists = false;
    int shortest_frames = 0; // the shortest hit's flight, when one exists
    int speed = 0;           // a shot with that flight
    int angle = 0;
};

// With `shortest` false it stops at the first hit it meets.
verdict solve(const computer::turn_field &field, bool shortest = true);

} // namespace computer_bench
