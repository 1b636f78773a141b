// The workloads the benchmarks measure, built in-process at start-up: the
// drawing calls of one fall's field and its trace, a ball in mid-flight over a
// field, and the keys and the trace of a whole nine-fall match.
#pragma once

#include "actors/ball.h"
#include "actors/launcher.h"
#include "base/values.h"
#include "platform/trace_reader.h"

#include <array>
#include <string>
#include <vector>

namespace bench {

// The calls of one fall's field, split where the benchmarks time them apart.
struct field_workload {
    std::vector<pc::replay_call> bands;  // clearviewport, borders, the bands along the surface
    std::vector<pc::replay_call> fills;  // both flood fills with their fill styles
    std::vector<pc::replay_call> clouds; // the three clouds
    std::vector<pc::replay_call> extras; // both launchers, the wind arrow, the score line
    std::vector<pc::replay_call> whole;  // all of the above, in order
    std::string trace;                   // the trace they were parsed from
};

// PutField, both launchers, SetWind and PutScore of the fall that `seed`
// gives, traced into memory and parsed back.
field_workload record_field(unsigned seed);

// Draws the field of the fall that `seed` gives as the game does at a fall's
// start (PutField, both launchers, SetWind, PutScore), tracing off.
void draw_field(unsigned seed);

// A ball that stays in the air, clear of the ground, for `frames` frames over
// the field on the screen; `ground` is that field's surface.
struct flight_workload {
    std::array<int16, FIELD_WIDTH> ground{};
    ball start{0, 0, 0.0, 0.0, DARKGRAY};
    float gravity = 0;
    int frames = 0;
};

// Draws a field and finds a flight over it; empty `frames` if none was found.
flight_workload prepare_flight(int frames);

// Names, gravity 99, drag 0, wind 0, nine falls; in each fall two long shots
// that miss and then a ball dropped on its own launcher, which ends the fall.
std::string match_keys();

// What the clock reads during the match, and so the seed of its fields.
constexpr long MATCH_TIME = 5;

// The whole trace of that match, played through the headless harness.
std::string match_trace();

} // namespace bench
