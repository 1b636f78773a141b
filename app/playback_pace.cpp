// Each slice is the part of the delay left, scaled by the speed, rounded to
// whole milliseconds; a paused slice idles so that keys and events go on.
#include "playback_pace.h"

#include <algorithm>

namespace app {

void paced_wait(pc::backend &devices, int milliseconds, int slice_ms,
                const std::function<double()> &speed_now) {
    double left = milliseconds;
    bool paused = false;
    do {
        const double speed = speed_now();
        paused = speed == PAUSED;
        if (paused) {
            devices.idle(devices.clock_ms() + slice_ms);
            continue;
        }
        if (speed == AT_ONCE) {
            devices.wait(0);
            return;
        }
        const double scaled = std::min(left / speed, static_cast<double>(slice_ms));
        devices.wait(static_cast<int>(scaled + 0.5));
        left -= scaled * speed;
    } while (left > 0.5 || paused);
}

} // namespace app
