// Running skyhurlers-headless from a test: its status and both of its outputs,
// in a fresh directory of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace harness_test {

struct run_result {
    int status = -1; // the exit status, or -1 if it did not exit normally
    std::string out;
    std::string err;
};

// Runs the binary with `arguments` in `directory`, without a shell.
run_result run_headless_binary(const std::vector<std::string> &arguments,
                               const std::filesystem::path &directory);

// A new empty directory, removed with everything in it at the end of its scope.
class scratch_directory {
  public:
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory &) = delete;
    scratch_directory &operator=(const scratch_directory &) = delete;
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

std::string read_whole_file(const std::filesystem::path &path);
void write_whole_file(const std::filesystem::path &path, const std::string &bytes);

// The lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string &text);

} // namespace harness_test
