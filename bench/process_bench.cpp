// The nine-fall match of match_bench.cpp as a caller of the harness meets it:
// skyhurlers-headless started as a process with the match's keys, from its
// start to its exit (loading, the fonts, the run, the exit), tracing off. Its
// real-time factor stands beside the in-process one.
#include "workloads.h"

#include "game/main.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/run.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char **environ;

namespace {

// The match's virtual time, from one run in this process: the same keys and
// clock give the same time in the harness.
long match_virtual_ms() {
    pc::headless::script_keys script(bench::match_keys());
    pc::headless::backend machine(script, bench::MATCH_TIME);
    pc::run(machine, [] { GameMain(); });
    return machine.elapsed_ms();
}

void match_whole_process(benchmark::State &state) {
    char keys_path[] = "/tmp/skyhurlers-bench-keys-XXXXXX";
    const int keys_file = mkstemp(keys_path);
    const std::string keys = bench::match_keys();
    if (keys_file < 0 || write(keys_file, keys.data(), keys.size()) != ssize_t(keys.size())) {
        state.SkipWithError("cannot write the match's keys");
        return;
    }
    close(keys_file);
    const std::string time_value = std::to_string(bench::MATCH_TIME);
    char *const arguments[] = {const_cast<char *>(HEADLESS_BINARY),
                               const_cast<char *>("--time"),
                               const_cast<char *>(time_value.c_str()),
                               const_cast<char *>("--keys-file"),
                               keys_path,
                               nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = -1;
        int status = -1;
        if (posix_spawn(&child, HEADLESS_BINARY, &quiet, nullptr, arguments, environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the harness did not run the match");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    unlink(keys_path);
    state.counters["virtual_ms"] = static_cast<double>(match_virtual_ms());
}
BENCHMARK(match_whole_process)
    ->Name("match/whole_process")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
