// Numbered PNG pictures of the screen in one directory.
#include "snapshots.h"

#include "image/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace harness {

namespace {

// NNNN.png and longer numbers, as snapshot_series names its pictures.
bool is_snapshot_name(const std::string &name) {
    // The shortest name is four digits and ".png", 8 characters. "0001.png" gives dot = 4 and
    // "12345.png" gives 5; a shorter name gives 0 and fails the next test.
    const std::size_t dot = name.size() >= 8 ? name.size() - 4 : 0;
    return dot >= 4 && name.compare(dot, 4, ".png") == 0 &&
           name.find_first_not_of("0123456789") == dot;
}

} // namespace

bool prepare_snapshot_directory(const std::string &dir, std::string &error) {
    std::error_code failure;
    // A directory that already exists is no error here.
    std::filesystem::create_directories(dir, failure);
    if (failure) {
        error = "cannot create snapshot directory " + dir + ": " + failure.message();
        return false;
    }
    if (!std::filesystem::is_directory(dir, failure)) {
        error = "snapshot directory " + dir + " is not a directory";
        return false;
    }
    // Adding a file to a directory needs both write and search permission on it.
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "cannot write in snapshot directory " + dir + ": " + std::strerror(errno);
        return false;
    }
    // If the directory cannot be opened, the iterator equals the end and the loop is skipped, so
    // failure is tested after it.
    for (const auto &entry : std::filesystem::directory_iterator(dir, failure)) {
        if (is_snapshot_name(entry.path().filename().string())) {
            error = "snapshot directory " + dir + " already holds numbered pictures (" +
                    entry.path().filename().string() + "); name a new or empty one";
            return false;
        }
    }
    if (failure) {
        error = "cannot list snapshot directory " + dir + ": " + failure.message();
        return false;
    }
    return true;
}

std::string snapshot_series::file_name(int number) {
    char name[32];
    // Four digits are a minimum width: 7 gives 0007.png and 10000 gives 10000.png, which
    // is_snapshot_name also recognises.
    std::snprintf(name, sizeof name, "%04d.png", number);
    return name;
}

bool snapshot_series::take(std::string &error) {
    const std::string path = (std::filesystem::path(dir_) / file_name(taken_ + 1)).string();
    if (!image::write_screen_png(path, pc::screen(), error)) {
        return false;
    }
    // Counted only after a successful write, so a failed picture's number is used again and the
    // series has no gap.
    ++taken_;
    return true;
}

} // namespace harness
