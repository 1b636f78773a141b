// A whole nine-fall match through the headless harness, keys scripted, with
// the trace off and on: how many milliseconds of play pass per millisecond.
// Then its trace read back as a replay does: parsed, and its calls drawn.
#include "workloads.h"

#include "game/main.h"
#include "harness/replay.h"
#include "platform/backend.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/run.h"
#include "platform/trace.h"
#include "platform/trace_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The file mode writes to /dev/null, so it times producing and writing out the trace without a
// disk's speed in the figure.
enum class trace_mode { off, memory, file };

// Each pass plays one whole match to its end. Only a run in which GameMain returned counts; any
// other end stops the benchmark with an error, since a match cut short would look fast.
void whole_match(benchmark::State &state, trace_mode mode) {
    const std::string keys = bench::match_keys();
    std::FILE *sink = mode == trace_mode::file ? std::fopen("/dev/null", "w") : nullptr;
    long virtual_ms = 0;
    for (auto _ : state) {
        // Keys and backend are made anew for every pass, so that each match starts from the
        // script's first key and the same clock value, MATCH_TIME.
        pc::headless::script_keys script(keys);
        pc::headless::backend headless(script, bench::MATCH_TIME);
        if (mode == trace_mode::memory) {
            pc::trace_to_memory();
        } else if (mode == trace_mode::file && sink != nullptr) {
            pc::trace_to_file(sink);
        }
        const pc::run_end end = pc::run(headless, [] { GameMain(); });
        // Comes before the check of the end, so that the early break also leaves tracing off, and
        // the sink is no longer in use when it is closed.
        pc::trace_off();
        if (end != pc::run_end::returned) {
            state.SkipWithError("the keys ran out: the match went otherwise than scripted");
            break;
        }
        // Overwritten, not summed: the counter holds one match's play. With 600000 virtual ms and
        // 20 ms per iteration, play runs 30000 times faster than real time.
        virtual_ms = headless.elapsed_ms();
    }
    if (sink != nullptr) {
        std::fclose(sink);
    }
    state.counters["virtual_ms"] = static_cast<double>(virtual_ms);
}

void match_trace_off(benchmark::State &state) { whole_match(state, trace_mode::off); }
BENCHMARK(match_trace_off)->Name("match/trace_off")->UseRealTime()->Unit(benchmark::kMillisecond);

void match_trace_memory(benchmark::State &state) { whole_match(state, trace_mode::memory); }
BENCHMARK(match_trace_memory)
    ->Name("match/trace_memory")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void match_trace_file(benchmark::State &state) { whole_match(state, trace_mode::file); }
BENCHMARK(match_trace_file)->Name("match/trace_file")->UseRealTime()->Unit(benchmark::kMillisecond);

// The match is played at the first call and its trace kept, so parsing and drawing work on the
// same text.
const std::string &recorded_trace() {
    static const std::string trace = bench::match_trace();
    return trace;
}

void match_parse(benchmark::State &state) {
    std::vector<pc::replay_call> calls;
    for (auto _ : state) {
        if (!pc::parse_trace(recorded_trace(), calls, nullptr)) {
            state.SkipWithError("the match's trace does not parse");
            break;
        }
        // Nothing else reads the parsed calls inside the loop, so this keeps the compiler from
        // dropping the work.
        benchmark::DoNotOptimize(calls.data());
    }
    state.counters["calls"] = static_cast<double>(calls.size());
    state.counters["bytes"] = static_cast<double>(recorded_trace().size());
}
BENCHMARK(match_parse)->Name("match/parse_trace")->Unit(benchmark::kMillisecond);

// Each time from a machine just powered on, as a replay starts.
void match_draw(benchmark::State &state) {
    // Parsed once, ahead of the timed loop, so that only the drawing is measured.
    std::vector<pc::replay_call> calls;
    if (!pc::parse_trace(recorded_trace(), calls, nullptr)) {
        state.SkipWithError("the match's trace does not parse");
        return;
    }
    for (auto _ : state) {
        // The reset is needed before every pass, as the last one leaves its picture behind, but
        // its cost is kept out of the time.
        state.PauseTiming();
        pc::reset_machine();
        state.ResumeTiming();
        harness::run_calls(calls);
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = static_cast<double>(calls.size());
}
BENCHMARK(match_draw)->Name("match/run_calls")->Unit(benchmark::kMillisecond);

} // namespace
