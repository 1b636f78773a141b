// The trace as a test reads it: game code run on a freshly reset headless (or a
// whole run on the headless back end with scripted keys) with the trace in
// memory, the lines it gave, runs of lines in order, and scripted rand() draws.
#pragma once

#include "platform/backend.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/random.h"
#include "platform/run.h"
#include "platform/trace.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Resets the machine and traces into memory for its lifetime.
class trace_capture {
  public:
    trace_capture() {
        pc::reset_machine();
        pc::trace_to_memory();
    }
    ~trace_capture() {
        pc::trace_off();
        pc::restore_rand();
    }
    trace_capture(const trace_capture &) = delete;
    trace_capture &operator=(const trace_capture &) = delete;

    // Every line traced so far.
    std::vector<std::string> lines() const { return split_lines(pc::traced_text()); }

    // Forgets what has been traced so far, to look at one call alone.
    void restart() { pc::trace_to_memory(); }
};

// The lines that start with `name` followed by a space or the end.
inline std::vector<std::string> calls_named(const std::vector<std::string> &lines,
                                            const std::string &name) {
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        if (line == name || line.rfind(name + " ", 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

// rand() returns `value` on every call.
inline void every_draw(int value) {
    pc::override_rand([value] { return value; });
}

// rand() returns the values in turn, starting again after the last.
inline void draws_in_turn(std::vector<int> values) {
    pc::override_rand([values = std::move(values), next = std::size_t{0}]() mutable {
        const int value = values[next];
        next = (next + 1) % values.size();
        return value;
    });
}

// The draw value that makes the terrain walk take `step` (-2..+2).
constexpr int draw_for_step(int step) { return step + 2; }

struct traced_run {
    std::vector<std::string> lines;
    pc::run_end end = pc::run_end::returned;
};

// Runs `game` on the headless back end with `keys` and a clock that always reads `time`.
inline traced_run run_traced(const std::function<void()> &game, const std::string &keys,
                             long time = 5) {
    pc::headless::script_keys script(keys);
    pc::headless::backend headless(script, time);
    pc::trace_to_memory();
    traced_run run;
    run.end = pc::run(headless, game);
    run.lines = split_lines(pc::traced_text());
    pc::trace_off();
    return run;
}

// How many lines start with `prefix`.
inline int count_prefix(const std::vector<std::string> &lines, const std::string &prefix) {
    int count = 0;
    for (const std::string &line : lines) {
        if (line.rfind(prefix, 0) == 0) {
            ++count;
        }
    }
    return count;
}

// Whether the blocks appear in this order, each as consecutive lines; on a
// failure, which block was not found.
inline testing::AssertionResult
blocks_in_order(const std::vector<std::string> &lines,
                const std::vector<std::vector<std::string>> &blocks) {
    std::size_t from = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::vector<std::string> &block = blocks[b];
        bool found = false;
        for (std::size_t at = from; at + block.size() <= lines.size(); ++at) {
            if (std::equal(block.begin(), block.end(), lines.begin() + static_cast<long>(at))) {
                from = at + block.size();
                found = true;
                break;
            }
        }
        if (!found) {
            std::string shown;
            for (const std::string &line : block) {
                shown += "\n  " + line;
            }
            return testing::AssertionFailure()
                   << "block " << b << " not found after line " << from << ":" << shown;
        }
    }
    return testing::AssertionSuccess();
}

} // namespace test_support
