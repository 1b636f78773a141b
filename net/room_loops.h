// Which of a server's event loops holds a room, from text alone: a joiner's
// or watcher's hello finds its room's loop by the code, and a new room goes
// to its maker's address's loop, so that every room an address made (and the
// cap on them) is on one loop. No lock and no table: the loop that makes a
// room draws codes until both of them name it.
#pragma once

#include <cstddef>
#include <string_view>

namespace net {

// The loop of `text` (a code, or an address as the caps count it) among
// `loops`; the same on every run, spread evenly over random codes.
std::size_t loop_of(std::string_view text, std::size_t loops);

} // namespace net
