/*
 * Draws the bottom-right pixel in colour 15 and reads it back.
 */
#include "platform/framebuffer.h"
#include "platform/raster.h"

#include <gtest/gtest.h>

TEST(Smoke, PixelLands) {
    pc::framebuffer fb;
    pc::draw_pixel(fb, 639, 479, 15);
    EXPECT_EQ(fb.at(639, 479), 15);
}
