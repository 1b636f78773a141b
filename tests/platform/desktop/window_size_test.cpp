// The window's opening size for a set of displays: a whole multiple of the
// picture in physical pixels when one fits, the whole picture scaled down on a
// display smaller than it, and a minimum size that keeps the text readable.
#include "platform/desktop/window_size.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pc::desktop::display_area;
using pc::desktop::scale_choice;
using pc::desktop::window_plan;

struct size_case {
    const char *what;
    display_area display;
    scale_choice scale;
    window_plan expected;
};

TEST(WindowSize, ChosenFromTheDisplaysUsableArea) {
    const scale_choice chosen;
    const scale_choice fill{scale_choice::fill, 0};
    const std::vector<size_case> cases = {
        {"800 x 600 fits the picture once", {800, 600, 1.0}, chosen, {640, 480, 640, 480, 1}},
        {"1920 x 1080 (less a panel) fits it twice",
         {1920, 1050, 1.0},
         chosen,
         {1280, 960, 640, 480, 2}},
        {"3840 x 2160 at 200 %: four times in pixels, twice in points",
         {3840, 2100, 2.0},
         chosen,
         {1280, 960, 320, 240, 4}},
        {"2560 x 1440 at 150 %, no panel: three times in pixels",
         {2560, 1440, 1.5},
         chosen,
         {1280, 960, 427, 320, 3}},
        {"a 320 x 200 display: the whole picture scaled down",
         {320, 200, 1.0},
         chosen,
         {266, 200, 266, 200, 0}},
        {"a scale asked for is kept when it fits",
         {1920, 1050, 1.0},
         {scale_choice::whole, 1},
         {640, 480, 640, 480, 1}},
        {"a scale too large for the display is the largest that fits",
         {1920, 1050, 1.0},
         {scale_choice::whole, 5},
         {1280, 960, 640, 480, 2}},
        {"fill: the largest 4:3 picture of 1366 x 768",
         {1366, 740, 1.0},
         fill,
         {986, 740, 640, 480, 0}},
        {"a display that says nothing is one picture",
         {0, 0, 0.0},
         chosen,
         {640, 480, 640, 480, 1}},
    };
    for (const size_case &c : cases) {
        const window_plan plan = pc::desktop::plan_window(c.display, c.scale);
        EXPECT_EQ(plan.width, c.expected.width) << c.what;
        EXPECT_EQ(plan.height, c.expected.height) << c.what;
        EXPECT_EQ(plan.min_width, c.expected.min_width) << c.what;
        EXPECT_EQ(plan.min_height, c.expected.min_height) << c.what;
        EXPECT_EQ(plan.whole_multiple, c.expected.whole_multiple) << c.what;
    }
}

} // namespace

TEST(WindowSize, AScreenFillingWindowFillsWhenAWholeMultipleWastesAQuarter) {
    struct fill_case {
        int width, height;
        bool fills;
    };
    const std::vector<fill_case> cases = {
        {800, 600, false},   // once, 120 of 600 rows unused
        {1366, 768, true},   // once, 288 of 768
        {1920, 1080, false}, // twice, 120 of 1080
        {1280, 1024, false}, // twice, 64 of 1024
        {1024, 768, true},   // once, 288 of 768
        {2560, 1440, false}, // three times, 0 unused
        {320, 240, false},   // scaled down: always fills its window anyway
    };
    for (const fill_case &c : cases) {
        EXPECT_EQ(pc::desktop::whole_multiple_wastes(c.width, c.height), c.fills)
            << c.width << " x " << c.height;
    }
}
