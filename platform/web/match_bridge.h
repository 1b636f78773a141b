// The page's side of match files: the bytes of a match the page wants played
// (from a link or an opened file), the bytes of the match being played for the
// page's share and save controls, a line for the page to show, and the pace
// the page's playback controls ask for.
#pragma once

#include <cstddef>
#include <string>

namespace pc::web {

// At most this many bytes are taken from the page.
constexpr std::size_t MAX_PAGE_MATCH_BYTES = 1 << 20;

// The match the page asks to play, or an empty string when there is none.
std::string match_from_page();

// Hands the page the whole match so far, each time it grows.
void offer_match_to_page(const std::string &bytes);

// Shows `line` in the page's status line.
void tell_page(const std::string &line);

// The speed the page's playback controls ask for: 1 as recorded, 0 when
// paused, PLAYBACK_FASTEST for as fast as it goes. Any other value from the
// page is taken as 1.
constexpr double PLAYBACK_FASTEST = -1;
double playback_speed_from_page();

} // namespace pc::web
