// Writing files so that a reader never sees half of one: the bytes go to a
// temporary file beside the file's place, flushed, and are renamed over it
// only when all of them are written; a run that fails leaves whatever was
// there before. An output that is not a plain file (standard output, a FIFO,
// a pipe, /dev/null, a device) is written straight through and never
// replaced, and a symbolic link stays a link: its target is what is replaced.
// Nothing here knows the game; the programs and their libraries all use it.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

namespace files {

class output_file {
  public:
    enum class existing { replace, keep };

    output_file() = default;
    ~output_file();
    output_file(const output_file &) = delete;
    output_file &operator=(const output_file &) = delete;

    // Opens `path` ("-": standard output) for writing, with `mode` for a new
    // file. With existing::keep a file already at the path makes commit fail
    // with EEXIST instead of being replaced. False with one line in `error`.
    bool open(const std::string &path, std::string &error, mode_t mode = 0644,
              existing at_path = existing::replace);
    std::FILE *stream() const { return stream_; }
    const std::string &path() const { return path_; }
    // Flushes everything and puts the file in its place. False with one line
    // in `error` (and errno set), having removed the temporary file.
    bool commit(std::string &error);
    // Gives up: the temporary file goes; a straight-through output is closed.
    void abandon();

  private:
    std::string path_;        // as the caller named it
    std::string destination_; // where the file goes: the link's target for a link
    std::string temporary_;   // empty when written straight through
    std::FILE *stream_ = nullptr;
    existing at_path_ = existing::replace;
};

// `bytes` as the whole of the file at `path`, through output_file.
bool write_atomically(const std::string &path, const std::string &bytes, std::string &error,
                      mode_t mode = 0644);

// Removes from `folder` the temporary files a crash left behind for files
// whose names begin with `prefix`, once they are older than a minute (another
// copy of the program may be writing a younger one).
void sweep_temporaries(const std::string &folder, const std::string &prefix);

// The suffix a temporary file's name has after the name of the file it becomes.
constexpr const char *TEMPORARY_SUFFIX = ".tmp-";

} // namespace files
