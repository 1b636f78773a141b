// One frame of a flight as the flight loop runs it: erase, calculate, draw,
// over a field, with the ball in the air and clear of the ground.
#include "workloads.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int FRAMES = 100;

void flight_frame(benchmark::State &state) {
    bench::flight_workload work = bench::prepare_flight(FRAMES);
    if (work.frames == 0) {
        state.SkipWithError("no field found with a clear flight");
        return;
    }
    ball shot = work.start;
    int frame = 0;
    for (auto _ : state) {
        shot.erase(work.ground.data());
        shot.calculate(work.gravity, 0.0f, 0.0f);
        shot.draw(work.ground.data());
        benchmark::ClobberMemory();
        // Back to the launch point before the arc comes down.
        if (++frame == work.frames) {
            frame = 0;
            shot = work.start;
        }
    }
}
BENCHMARK(flight_frame)->Name("flight/frame");

} // namespace
