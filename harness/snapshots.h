// The numbered pictures of --snap: DIR/0001.png, DIR/0002.png, ... one each
// time the game waits for a key.
#pragma once

#include <string>

namespace harness {

// Creates `dir` (and its parents) if missing and checks that files can be
// written in it and that it holds no numbered pictures (an earlier run's,
// which this run's would mix with); false with the reason in `error` otherwise.
bool prepare_snapshot_directory(const std::string &dir, std::string &error);

class snapshot_series {
  public:
    explicit snapshot_series(std::string dir) : dir_(std::move(dir)) {}

    // Writes the screen as the next numbered picture.
    bool take(std::string &error);
    // The name of picture `number` (1-based) inside the directory.
    static std::string file_name(int number);

  private:
    std::string dir_;
    int taken_ = 0;
};

} // namespace harness
