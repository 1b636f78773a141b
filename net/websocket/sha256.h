// SHA-256 (FIPS 180-4), fed in pieces: the page's files are named and
// validated by it, as the build names them (tools/stamp-web.py).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

class sha256 {
  public:
    sha256();
    void add(const void *data, std::size_t size);
    // The digest of everything added, as 64 lowercase hex digits; ends the use.
    std::string hex();

  private:
    void block(const std::uint8_t *bytes);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pending_size_ = 0;
    std::uint64_t total_ = 0; // bytes added
};

} // namespace net
