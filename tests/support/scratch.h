// A fresh temporary directory for one test, which can also be made the current
// directory for the game (which reads rules.txt from there) until the end of
// its scope; the old current directory comes back and the files go. Also
// whole-file reads and writes and the lines of a text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

class scratch_directory {
  public:
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory &) = delete;
    scratch_directory &operator=(const scratch_directory &) = delete;

    const std::filesystem::path &path() const { return path_; }
    // Makes this directory the current one until the end of the scope.
    void enter();
    // Writes a file `name` in this directory.
    void write(const std::string &name, const std::string &bytes) const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The repository's own instructions file.
std::filesystem::path repository_rules();

std::string read_whole_file(const std::filesystem::path &path);
void write_whole_file(const std::filesystem::path &path, const std::string &bytes);

// The lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string &text);

} // namespace test_support
