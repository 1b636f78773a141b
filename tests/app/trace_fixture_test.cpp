// Whole recorded runs of the harness, each with the hash of its trace: a change
// to the platform, a back end or the harness that alters one byte of any trace
// shows here. The runs and their hashes are in trace_fixture.txt, made once by
// make_trace_fixture.py; a failing hash is a changed game, never a fixture to renew.
#include "support/child_process.h"
#include "support/scratch.h"
#include "support/trace_hash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::read_whole_file;
using test_support::scratch_directory;

struct recorded_run {
    std::string name;
    std::string rules; // a file in rules/, "repo" for the game's own, "-" for none
    std::string clock;
    std::string keys; // as --keys takes them
    std::string hash;
};

std::filesystem::path fixture_folder() {
    return std::filesystem::path(SKYHURLERS_SOURCE_DIR) / "tests" / "app";
}

std::vector<recorded_run> recorded_runs() {
    std::vector<recorded_run> runs;
    std::istringstream lines(read_whole_file(fixture_folder() / "trace_fixture.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        recorded_run run;
        std::getline(fields, run.name, '\t');
        std::getline(fields, run.rules, '\t');
        std::getline(fields, run.clock, '\t');
        std::getline(fields, run.keys, '\t');
        std::getline(fields, run.hash, '\t');
        runs.push_back(run);
    }
    return runs;
}

// Replays every recorded run through `program` (a path, after it the options)
// and compares each trace's hash with the recorded one.
void expect_recorded_traces(const std::vector<std::string> &program) {
    const std::vector<recorded_run> runs = recorded_runs();
    ASSERT_GE(runs.size(), 50U);
    for (const recorded_run &run : runs) {
        scratch_directory place;
        if (run.rules == "repo") {
            std::filesystem::copy_file(test_support::repository_rules(),
                                       place.path() / "rules.txt");
        } else if (run.rules != "-") {
            std::filesystem::copy_file(fixture_folder() / "rules" / (run.rules + ".txt"),
                                       place.path() / "rules.txt");
        }
        std::vector<std::string> command(program);
        command.insert(command.end(), {"--time", run.clock, "--keys", run.keys, "--trace", "-"});
        const test_support::child_result result = test_support::run_program(command, place.path());
        // The start of the complaint is enough (node's shows the whole script).
        EXPECT_EQ(result.status, 0) << run.name << ": " << result.err.substr(0, 400);
        EXPECT_EQ(test_support::trace_hash(result.out), run.hash) << run.name;
    }
}

TEST(TraceFixture, EveryRecordedRunGivesTheSameTrace) { expect_recorded_traces({HEADLESS_BINARY}); }

// skyhurlers-trace, the harness without its libraries, gives the same traces.
// SKYHURLERS_TRACE_PROGRAM names another build of it (another compiler, or
// another machine's code) and SKYHURLERS_TRACE_RUNNER what runs that build
// (node for WebAssembly, an emulator for another processor): the determinism
// check of tools/trace-gate.sh.
TEST(TraceFixture, TheTraceProgramGivesTheSameTraces) {
    std::vector<std::string> program;
    if (const char *runner = std::getenv("SKYHURLERS_TRACE_RUNNER"); runner != nullptr) {
        program.emplace_back(runner);
    }
    const char *other_build = std::getenv("SKYHURLERS_TRACE_PROGRAM");
    program.emplace_back(other_build != nullptr ? other_build : TRACE_BINARY);
    expect_recorded_traces(program);
}

} // namespace
