// Loading and saving match files with the operating system's own calls, so
// that a pipe or a device is refused before it is read and a size is checked
// before the bytes are.
#include "match_file.h"

#include "match_format.h"

#include "files/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace record {

namespace {

std::string reason() { return std::strerror(errno); }

// Reads at most `limit` + 1 bytes, so a file that grows while it is read is
// still caught as too long.
bool read_bounded(int fd, std::size_t limit, std::string &bytes) {
    bytes.resize(limit + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::read(fd, &bytes[got], bytes.size() - got);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    bytes.resize(got);
    return true;
}

} // namespace

bool load_match(const std::string &path, match &played, std::string &error) {
    played = match{};
    // Non-blocking, so that opening a pipe with no writer cannot hang.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot open it: " + reason();
        return false;
    }
    struct stat about {};
    std::string bytes;
    bool ok = ::fstat(fd, &about) == 0;
    if (!ok) {
        error = path + ": cannot read it: " + reason();
    } else if (!S_ISREG(about.st_mode)) {
        error = path + ": not a plain file";
        ok = false;
    } else if (static_cast<unsigned long long>(about.st_size) > MAX_FILE_BYTES) {
        error = path + ": " + std::to_string(about.st_size) + " bytes, more than a match file's " +
                std::to_string(MAX_FILE_BYTES);
        ok = false;
    } else if (!read_bounded(fd, MAX_FILE_BYTES, bytes)) {
        error = path + ": cannot read it: " + reason();
        ok = false;
    }
    ::close(fd);
    if (!ok) {
        return false;
    }
    std::string fault;
    if (!decode_match(bytes, played, fault)) {
        error = path + ": " + fault;
        return false;
    }
    return true;
}

bool save_match(const std::string &path, const match &played, std::string &error) {
    return files::write_atomically(path, encode_match(played), error);
}

} // namespace record
