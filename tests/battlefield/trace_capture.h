// Helpers for the battlefield tests: run game code on a freshly reset machine
// with the trace in memory, read the trace back as lines, and script rand().
#pragma once

#include "platform/backend.h"
#include "platform/random.h"
#include "platform/trace.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(pc::traced_text());
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }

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
