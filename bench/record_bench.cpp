// Match files and moving pictures: the nine-fall match typed at a person's
// pace (a key every 200 ms of the virtual clock) is recorded once; then its
// file is read and checked, and the match and one shot are written as GIFs.
#include "workloads.h"

#include "game/main.h"
#include "harness/gif.h"
#include "harness/key_gap.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/run.h"
#include "record/match_format.h"
#include "record/recorder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr long TYPING_GAP_MS = 200;

// Title, no instructions, names, gravity 10, drag 10, no wind, one fall: one
// shot at 60 and 45 degrees, up to the other player's turn.
const char ONE_SHOT_KEYS[] = "xnAda\rBob\r 10\r10\r0\r1\r 60\r45\r";

// Plays `keys` at the typing pace; with `movie`, every picture goes into it.
record::match play(const std::string &keys, harness::gif_movie *movie, long &virtual_ms) {
    pc::headless::script_keys script(keys);
    harness::key_gap typist(script, TYPING_GAP_MS);
    record::recorder recorder(typist);
    pc::headless::backend headless(recorder, bench::MATCH_TIME);
    if (movie != nullptr) {
        headless.on_present([movie](const pc::framebuffer &shown, int, int, long at_ms) {
            std::string error;
            movie->show(shown, at_ms, error);
        });
    }
    pc::run(headless, [] { GameMain(); });
    virtual_ms = headless.elapsed_ms();
    record::match played;
    played.clock_value = bench::MATCH_TIME;
    played.keys = recorder.keys();
    return played;
}

void read_match_file(benchmark::State &state) {
    long virtual_ms = 0;
    const std::string bytes = record::encode_match(play(bench::match_keys(), nullptr, virtual_ms));
    for (auto _ : state) {
        record::match read;
        std::string error;
        if (!record::decode_match(bytes, read, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(read.keys.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(read_match_file)->Name("record/read_match")->UseRealTime()->Unit(benchmark::kMicrosecond);

void write_gif(benchmark::State &state, const std::string &keys) {
    std::size_t size = 0;
    long virtual_ms = 0;
    for (auto _ : state) {
        char *buffer = nullptr;
        std::FILE *file = open_memstream(&buffer, &size);
        harness::gif_movie movie;
        std::string error;
        if (file == nullptr || !movie.start(file, error)) {
            state.SkipWithError("cannot start the GIF");
            break;
        }
        play(keys, &movie, virtual_ms);
        movie.finish(virtual_ms, error);
        std::fclose(file);
        std::free(buffer);
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["virtual_ms"] = static_cast<double>(virtual_ms);
}

void gif_of_match(benchmark::State &state) { write_gif(state, bench::match_keys()); }
BENCHMARK(gif_of_match)->Name("gif/match")->UseRealTime()->Unit(benchmark::kMillisecond);

void gif_of_one_shot(benchmark::State &state) { write_gif(state, ONE_SHOT_KEYS); }
BENCHMARK(gif_of_one_shot)->Name("gif/one_shot")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
