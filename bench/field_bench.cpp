// One fall's field as a replay meets it: its trace parsed into calls, and
// those calls drawn, the whole of them and their parts apart (each part
// starts from the picture the parts before it left).
#include "workloads.h"

#include "harness/replay.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/trace_reader.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr unsigned FIELD_SEED = 5;

const bench::field_workload &field() {
    static const bench::field_workload work = bench::record_field(FIELD_SEED);
    return work;
}

void field_parse(benchmark::State &state) {
    std::vector<pc::replay_call> calls;
    for (auto _ : state) {
        if (!pc::parse_trace(field().trace, calls, nullptr)) {
            state.SkipWithError("the field's trace does not parse");
            break;
        }
        benchmark::DoNotOptimize(calls.data());
    }
    state.counters["calls"] = static_cast<double>(calls.size());
    state.counters["bytes"] = static_cast<double>(field().trace.size());
}
BENCHMARK(field_parse)->Name("field/parse_trace");

void field_draw(benchmark::State &state) {
    pc::reset_machine();
    for (auto _ : state) {
        harness::run_calls(field().whole);
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = static_cast<double>(field().whole.size());
}
BENCHMARK(field_draw)->Name("field/run_calls");

// Times `part` alone, each time on the screen as the calls `before` leave it.
void time_part(benchmark::State &state,
               const std::vector<const std::vector<pc::replay_call> *> &before,
               const std::vector<pc::replay_call> &part) {
    pc::reset_machine();
    for (const auto *calls : before) {
        harness::run_calls(*calls);
    }
    const pc::framebuffer start = pc::screen();
    for (auto _ : state) {
        state.PauseTiming();
        pc::screen() = start;
        state.ResumeTiming();
        harness::run_calls(part);
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = static_cast<double>(part.size());
}

void field_bands(benchmark::State &state) { time_part(state, {}, field().bands); }
BENCHMARK(field_bands)->Name("field/clear_borders_bands");

void field_fills(benchmark::State &state) { time_part(state, {&field().bands}, field().fills); }
BENCHMARK(field_fills)->Name("field/flood_fills");

void field_clouds(benchmark::State &state) {
    time_part(state, {&field().bands, &field().fills}, field().clouds);
}
BENCHMARK(field_clouds)->Name("field/clouds");

void field_extras(benchmark::State &state) {
    time_part(state, {&field().bands, &field().fills, &field().clouds}, field().extras);
}
BENCHMARK(field_extras)->Name("field/launchers_wind_score");

} // namespace
