// Helpers for the game-flow tests: run game code on the headless machine with
// scripted keys and the trace in memory, in a scratch directory of its own,
// and look for lines and runs of lines in the trace.
#pragma once

#include "platform/headless/headless.h"
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace flow_test {

struct traced_run {
    std::vector<std::string> lines;
    pc::run_end end = pc::run_end::returned;
};

inline std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Runs `game` with `keys` and a clock that always reads `time`.
inline traced_run run_traced(const std::function<void()> &game, const std::string &keys,
                             long time = 5) {
    pc::headless_backend machine(keys, time);
    pc::trace_to_memory();
    traced_run run;
    run.end = pc::run_headless(game, machine);
    run.lines = split_lines(pc::traced_text());
    pc::trace_off();
    return run;
}

// A fresh empty directory that is the current one for the object's lifetime.
class scratch_directory {
  public:
    scratch_directory() : previous_(std::filesystem::current_path()) {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("skyhurlers-flow-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~scratch_directory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    scratch_directory(const scratch_directory &) = delete;
    scratch_directory &operator=(const scratch_directory &) = delete;

    void write(const std::string &name, const std::string &bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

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

} // namespace flow_test
