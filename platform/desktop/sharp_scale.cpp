// Each window pixel's centre is placed on the enlarged picture and sampled
// linearly there: inside an enlarged pixel both neighbours are the same source
// pixel, so only the boundaries blend.
#include "sharp_scale.h"

#include <algorithm>
#include <cmath>

namespace pc::desktop {

std::vector<sharp_tap> sharp_taps(int source_size, int window_size) {
    std::vector<sharp_tap> taps(static_cast<std::size_t>(std::max(window_size, 0)));
    if (source_size <= 0 || window_size <= 0) {
        return taps;
    }
    const int multiple = std::max(1, (window_size + source_size - 1) / source_size);
    const long enlarged = static_cast<long>(source_size) * multiple;
    for (int i = 0; i < window_size; ++i) {
        const double at =
            std::max(0.0, (i + 0.5) * static_cast<double>(enlarged) / window_size - 0.5);
        const long left = std::min(static_cast<long>(at), enlarged - 1);
        const long right = std::min(left + 1, enlarged - 1);
        sharp_tap &tap = taps[static_cast<std::size_t>(i)];
        tap.first = static_cast<int>(left / multiple);
        tap.second = static_cast<int>(right / multiple);
        tap.weight = tap.first == tap.second
                         ? 0
                         : static_cast<int>(std::lround((at - static_cast<double>(left)) * 256.0));
        if (tap.weight >= 256) {
            tap.first = tap.second; // all of the second, as rounded
        }
        if (tap.weight == 0 || tap.weight >= 256) {
            tap.weight = 0;
            tap.second = tap.first;
        }
    }
    return taps;
}

} // namespace pc::desktop
