// FNV-1a: fixed, cheap, and even enough over codes of random letters and
// over the many addresses of the people who make rooms.
#include "room_loops.h"

#include <cstdint>

namespace net {

std::size_t loop_of(std::string_view text, std::size_t loops) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return loops <= 1 ? 0 : static_cast<std::size_t>(hash % loops);
}

} // namespace net
