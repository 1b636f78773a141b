// A harness process that runs beside the test, as a network client does: it
// is started, the test goes on, and its end is awaited for a bounded time.
#pragma once

#include "support/child_process.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace netplay_test {

class running_child {
  public:
    // Starts skyhurlers-headless in `directory`, its outputs in NAME.out and NAME.err there.
    running_child(const std::vector<std::string> &arguments, const std::filesystem::path &directory,
                  const std::string &name);
    ~running_child(); // kills it if it still runs
    running_child(const running_child &) = delete;
    running_child &operator=(const running_child &) = delete;

    // Waits at most `limit` for it to exit, then kills it (status -1).
    test_support::child_result finish(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Its standard output so far.
    std::string output() const;

  private:
    pid_t pid_ = -1;
    std::filesystem::path out_;
    std::filesystem::path err_;
};

} // namespace netplay_test
