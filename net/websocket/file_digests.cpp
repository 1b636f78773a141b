// Read with pread, so the position the answer's body is sent from stays where it is.
#include "file_digests.h"

#include "net/websocket/sha256.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <ctime>

namespace net {

namespace {

// Changed more recently than this, a file's digest is not kept.
constexpr long SETTLED_S = 2;
// A folder holds a few dozen files; past this many versions the table starts again.
constexpr std::size_t KNOWN_CAP = 4096;

std::string read_digest(int fd, long long size) {
    sha256 digest;
    std::array<char, 65536> piece{};
    long long at = 0;
    while (at < size) {
        const ssize_t got = pread(fd, piece.data(), piece.size(), at);
        if (got <= 0) {
            return "";
        }
        digest.add(piece.data(), static_cast<std::size_t>(got));
        at += got;
    }
    return digest.hex();
}

} // namespace

bool file_digests::version::operator==(const version &other) const {
    return size == other.size && modified_s == other.modified_s &&
           modified_ns == other.modified_ns && changed_s == other.changed_s &&
           changed_ns == other.changed_ns;
}

std::string file_digests::of(const boost::beast::file_posix &file) {
    struct stat info {};
    const int fd = file.native_handle();
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<unsigned long long>(info.st_size) > DIGEST_CAP) {
        return "";
    }
    const version now_seen{info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec,
                           info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
    const auto key = std::make_pair(static_cast<unsigned long long>(info.st_dev),
                                    static_cast<unsigned long long>(info.st_ino));
    const auto found = known_.find(key);
    if (found != known_.end() && found->second.seen == now_seen) {
        return found->second.digest;
    }
    std::string digest = read_digest(fd, info.st_size);
    if (digest.empty() || std::time(nullptr) - info.st_ctim.tv_sec < SETTLED_S) {
        return digest;
    }
    if (known_.size() >= KNOWN_CAP) {
        known_.clear();
    }
    known_[key] = known{now_seen, digest};
    return digest;
}

} // namespace net
