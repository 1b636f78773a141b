// Numbered PNG pictures of the screen in one directory.
#include "snapshots.h"

#include "png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace harness {

bool prepare_snapshot_directory(const std::string &dir, std::string &error) {
    std::error_code failure;
    std::filesystem::create_directories(dir, failure);
    if (failure) {
        error = "cannot create snapshot directory " + dir + ": " + failure.message();
        return false;
    }
    if (!std::filesystem::is_directory(dir, failure)) {
        error = "snapshot directory " + dir + " is not a directory";
        return false;
    }
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "cannot write in snapshot directory " + dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string snapshot_series::file_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.png", number);
    return name;
}

bool snapshot_series::take(std::string &error) {
    const std::string path = (std::filesystem::path(dir_) / file_name(taken_ + 1)).string();
    if (!write_png(path, pc::screen(), error)) {
        return false;
    }
    ++taken_;
    return true;
}

} // namespace harness
