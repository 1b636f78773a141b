// A whole-window present on the X screen $DISPLAY names: every row of one
// fall's field converted, scaled and sent, as after an uncovering or a switch
// to or from fullscreen. The game's usual presents, of the rows that changed,
// are timed in play from its timing records.
#include "bench/workloads.h"

#include "harness/replay.h"
#include "platform/desktop/window.h"
#include "platform/framebuffer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void present_whole(benchmark::State &state) {
    harness::run_calls(bench::record_field(5).whole);
    pc::desktop::game_window window;
    if (!window.is_open()) {
        state.SkipWithError(("no window: " + window.error()).c_str());
        return;
    }
    window.present(pc::screen(), 0, pc::SCREEN_HEIGHT - 1);
    for (auto _ : state) {
        window.refresh();
    }
}
BENCHMARK(present_whole)->Name("desktop/present_whole")->UseRealTime();

} // namespace
