// The SHA-256 of each page file, read once for each version of the file: kept
// by its device and inode with its size and change times, and read again when
// any of them differs. A file changed in the last moments is read each time,
// as a second change within the same tick of the file system's clock would
// not show in its times.
#pragma once

#include <boost/beast/core/file_posix.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <utility>

namespace net {

// Larger files get no digest: reading them would hold the server's one thread.
constexpr std::size_t DIGEST_CAP = 16 * 1024 * 1024;

class file_digests {
  public:
    // The digest (64 hex digits) of the open file's bytes; empty when it
    // cannot be read whole or is larger than DIGEST_CAP.
    std::string of(const boost::beast::file_posix &file);

  private:
    struct version {
        long long size, modified_s, modified_ns, changed_s, changed_ns;
        bool operator==(const version &other) const;
    };
    struct known {
        version seen;
        std::string digest;
    };
    std::map<std::pair<unsigned long long, unsigned long long>, known> known_;
};

} // namespace net
