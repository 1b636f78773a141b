// A fresh temporary directory for one test, optionally made the current
// directory for the game (which reads rules.txt from there) until the end of
// its scope; the old current directory comes back and the files go.
#pragma once

#include <filesystem>
#include <string>

namespace reliability {

class scratch_place {
  public:
    scratch_place();
    ~scratch_place();
    scratch_place(const scratch_place &) = delete;
    scratch_place &operator=(const scratch_place &) = delete;

    const std::filesystem::path &path() const { return path_; }
    // Makes this directory the current one until the end of the scope.
    void enter();

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The repository's own instructions file.
std::filesystem::path repository_rules();

std::string read_file(const std::filesystem::path &path);
void write_file(const std::filesystem::path &path, const std::string &bytes);

} // namespace reliability
