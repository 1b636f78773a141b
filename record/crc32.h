// The CRC-32 of zlib and PNG (polynomial 0xEDB88320), the match file's checksum.
#pragma once

#include <cstdint>
#include <string_view>

namespace record {

std::uint32_t crc32(std::string_view bytes);

} // namespace record
