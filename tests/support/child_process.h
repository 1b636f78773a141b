// Running skyhurlers-headless (or another program) from a test as a child
// process, without a shell:
// how it ended, both of its outputs and the most memory it held. A child either
// runs to its end at once (run_headless_binary) or beside the test, as a
// network client does, and its end is awaited for a bounded time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct child_result {
    int status = -1;           // the exit status, or -1 if it did not exit normally
    std::string out;           // what it wrote on standard output
    std::string err;           // what it wrote on standard error
    long peak_resident_kb = 0; // ru_maxrss of the child
};

class running_child {
  public:
    // Starts `command` (a program's path, then its arguments) in `directory`,
    // its outputs in NAME.out and NAME.err there. Each NAME=VALUE of
    // `environment` is set for the child, replacing what it inherits.
    running_child(const std::vector<std::string> &command, const std::filesystem::path &directory,
                  const std::string &name, const std::vector<std::string> &environment = {});
    ~running_child(); // kills it if it still runs
    running_child(const running_child &) = delete;
    running_child &operator=(const running_child &) = delete;

    // Waits at most `limit` for it to exit, then kills it (status -1).
    child_result finish(std::chrono::milliseconds limit = std::chrono::seconds(120));
    // Its standard output so far.
    std::string output() const;
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    std::filesystem::path out_;
    std::filesystem::path err_;
};

// Runs `command` to its end (at most `limit`) and removes its output files.
child_result run_program(const std::vector<std::string> &command,
                         const std::filesystem::path &directory,
                         const std::vector<std::string> &environment = {},
                         std::chrono::milliseconds limit = std::chrono::seconds(300));

// The command that runs the harness binary of this build with `arguments`.
std::vector<std::string> headless_command(const std::vector<std::string> &arguments);

// run_program with the harness binary of this build.
child_result run_headless_binary(const std::vector<std::string> &arguments,
                                 const std::filesystem::path &directory,
                                 const std::vector<std::string> &environment = {},
                                 std::chrono::milliseconds limit = std::chrono::seconds(300));

} // namespace test_support
