// The game's delays while a match file plays, at the playback's speed: one
// piece for the desktop's session and the page's.
#pragma once

#include "platform/backend.h"

#include <functional>

namespace app {

// What `speed_now` gives besides a factor on the recorded times: a standstill,
// or every delay passed at once.
constexpr double PAUSED = 0;
constexpr double AT_ONCE = -1;

// Waits out a delay of `milliseconds` of the match on `devices`, in slices of
// at most `slice_ms`, asking `speed_now` before each (so a pause or a new
// speed shows within a slice); a pause holds the delay until it ends.
void paced_wait(pc::backend &devices, int milliseconds, int slice_ms,
                const std::function<double()> &speed_now);

} // namespace app
