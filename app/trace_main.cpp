// skyhurlers-trace: the harness's scripted run alone (--keys, --time, --trace),
// the same game on the same headless back end, built with no library beyond
// C++'s, so that another compiler or machine (WebAssembly under node, arm64
// under an emulator) can replay the trace fixture. Every other option of the
// harness is refused: they need skyhurlers-headless.
#include "game/main.h"
#include "harness/options.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/run.h"
#include "platform/trace.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char *USAGE = "usage: skyhurlers-trace --keys KEYS [--time N] [--trace FILE|-]\n"
                              "Runs the game with the scripted keys on a virtual clock and "
                              "writes its trace.\n";

int fail(const std::string &message) {
    std::fprintf(stderr, "skyhurlers-trace: %s\n", message.c_str());
    return 2;
}

bool only_a_scripted_run(const harness::harness_options &options) {
    return !options.key_gap_ms && !options.keys_file && !options.screenshot_path &&
           !options.snap_dir && !options.replay_path && !options.match_path &&
           !options.record_path && !options.gif_path && !options.computer.any();
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    harness::harness_options options;
    std::string error;
    if (!harness::parse_options(arguments, options, error)) {
        return fail(error + " (see --help)");
    }
    if (options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (!only_a_scripted_run(options)) {
        return fail("only --keys, --time and --trace are here; the rest is skyhurlers-headless's");
    }
    std::string keys;
    if (options.keys && !harness::decode_keys(*options.keys, keys, error)) {
        return fail(error);
    }
    std::FILE *trace = nullptr;
    if (options.trace_path) {
        trace = *options.trace_path == "-" ? stdout : std::fopen(options.trace_path->c_str(), "wb");
        if (trace == nullptr) {
            return fail("cannot write trace file " + *options.trace_path);
        }
        pc::trace_to_file(trace);
    }
    pc::headless::script_keys script(keys);
    pc::headless::backend headless(script, options.time_value);
    pc::run(headless, [] { GameMain(); });
    pc::trace_off();
    const bool written = trace == nullptr || (std::fflush(trace) == 0 && std::ferror(trace) == 0 &&
                                              (trace == stdout || std::fclose(trace) == 0));
    if (!written) {
        return fail("cannot write trace file " + *options.trace_path);
    }
    return 0;
}
