// openat relative to the folder opened once at start, O_NOFOLLOW, O_NONBLOCK
// (a FIFO opens at once and is then refused), and the type checked on the
// open file, so nothing swapped in between is served.
#include "page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace net {

page_folder::page_folder(const std::string &path)
    : folder_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (folder_ < 0) {
        throw std::runtime_error("cannot open the page's folder " + path);
    }
}

page_folder::~page_folder() {
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

page_folder::page_folder(page_folder &&other) noexcept
    : folder_(std::exchange(other.folder_, -1)) {}

page_folder &page_folder::operator=(page_folder &&other) noexcept {
    std::swap(folder_, other.folder_);
    return *this;
}

boost::beast::file_posix page_folder::open(const std::string &name) const {
    boost::beast::file_posix file;
    struct stat info {};
    if (name.find('/') != std::string::npos ||
        fstatat(folder_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
        return file;
    }
    const int fd = openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return file;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return file;
    }
    file.native_handle(fd);
    return file;
}

} // namespace net
