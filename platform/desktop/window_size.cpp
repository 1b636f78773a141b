// Sizes are worked out in physical pixels and turned into points last, so a
// whole multiple stays whole on a scaled display.
#include "window_size.h"

#include "platform/framebuffer.h"

#include <algorithm>
#include <cmath>

namespace pc::desktop {

namespace {

// The largest 4:3 rectangle inside width x height, at least 1 x 1.
void largest_picture(int width, int height, int &w, int &h) {
    if (static_cast<long>(width) * SCREEN_HEIGHT < static_cast<long>(height) * SCREEN_WIDTH) {
        w = width;
        h = static_cast<int>(static_cast<long>(width) * SCREEN_HEIGHT / SCREEN_WIDTH);
    } else {
        h = height;
        w = static_cast<int>(static_cast<long>(height) * SCREEN_WIDTH / SCREEN_HEIGHT);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
}

int to_points(int pixels, double pixels_per_point) {
    return std::max(1, static_cast<int>(std::lround(pixels / pixels_per_point)));
}

} // namespace

window_plan plan_window(const display_area &display, const scale_choice &scale) {
    const double ratio = display.pixels_per_point > 0.0 ? display.pixels_per_point : 1.0;
    // A display that reports nothing is taken as one 640 x 480 screen.
    const int usable_w = display.width > 0 ? display.width : SCREEN_WIDTH;
    const int usable_h = display.height > 0 ? display.height : SCREEN_HEIGHT;
    const int fits = std::min(usable_w / SCREEN_WIDTH, usable_h / SCREEN_HEIGHT);

    window_plan plan;
    int w = 0;
    int h = 0;
    if (fits >= 1 && scale.how != scale_choice::fill) {
        plan.whole_multiple =
            scale.how == scale_choice::whole ? std::clamp(scale.times, 1, fits) : fits;
        w = plan.whole_multiple * SCREEN_WIDTH;
        h = plan.whole_multiple * SCREEN_HEIGHT;
    } else {
        largest_picture(usable_w, usable_h, w, h);
    }
    plan.width = to_points(w, ratio);
    plan.height = to_points(h, ratio);
    int min_w = SCREEN_WIDTH;
    int min_h = SCREEN_HEIGHT;
    if (fits < 1) {
        largest_picture(usable_w, usable_h, min_w, min_h);
    }
    plan.min_width = to_points(min_w, ratio);
    plan.min_height = to_points(min_h, ratio);
    return plan;
}

bool whole_multiple_wastes(int width, int height) {
    const int whole = std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
    const long unused = whole >= 1 ? height - whole * SCREEN_HEIGHT : 0;
    return unused * 4 > height;
}

} // namespace pc::desktop
