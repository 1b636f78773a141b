// The window's opening size, from the display's usable area in physical
// pixels: a whole multiple of 640 x 480 when one fits, so every pixel of the
// picture is a sharp square, and the whole picture scaled down on a display
// too small for it. A HiDPI display counts in pixels, not in its points.
#pragma once

#include "choices.h"

namespace pc::desktop {

struct display_area {
    int width = 0; // usable area in physical pixels
    int height = 0;
    double pixels_per_point = 1.0; // 2 at 200 % scaling
};

struct window_plan {
    int width = 0; // the window in the window system's points
    int height = 0;
    int min_width = 0; // the smallest the player may make it, in points
    int min_height = 0;
    int whole_multiple = 0; // of 640 x 480 in pixels; 0: scaled down or filled
};

window_plan plan_window(const display_area &display, const scale_choice &scale);

// Whether a window of width x height pixels that covers the display (fullscreen
// or maximised) would leave more than a quarter of its height unused at the
// largest whole multiple that fits, and so fills instead.
bool whole_multiple_wastes(int width, int height);

} // namespace pc::desktop
