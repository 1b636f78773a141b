// PNG files: the screen as a palette PNG of the right size whose every pixel
// reads back as the colour that was drawn, and what cannot be written or read.
#include "image/png_file.h"
#include "platform/framebuffer.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

// Pixels whose colour depends on where they are, with all 16 colours at the
// corners, edges and in stripes across the screen.
std::uint8_t colour_at(int x, int y) { return static_cast<std::uint8_t>((x / 7 + y / 5 * 3) % 16); }

TEST(Png, AllSixteenColoursReadBackExactly) {
    test_support::scratch_directory dir;
    pc::framebuffer fb;
    for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
            fb.row(y)[x] = colour_at(x, y);
        }
    }
    for (int colour = 0; colour < 16; ++colour) {
        fb.row(0)[colour] = static_cast<std::uint8_t>(colour);
        fb.row(479)[639 - colour] = static_cast<std::uint8_t>(colour);
    }
    const std::string path = (dir.path() / "all.png").string();
    std::string error;
    ASSERT_TRUE(image::write_screen_png(path, fb, error)) << error;

    image::rgba_picture picture;
    bool has_palette = false;
    ASSERT_TRUE(image::read_png(path, picture, error, &has_palette)) << error;
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    EXPECT_TRUE(has_palette);
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            wrong += picture.rgb_at(x, y) != pc::PALETTE_RGB[fb.at(x, y)];
        }
    }
    EXPECT_EQ(wrong, 0);
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(picture.rgb_at(colour, 0), pc::PALETTE_RGB[colour]);
        EXPECT_EQ(picture.rgb_at(639 - colour, 479), pc::PALETTE_RGB[colour]);
    }
}

TEST(Png, AnUnwritablePathAndAJunkFileAreReported) {
    test_support::scratch_directory dir;
    pc::framebuffer fb;
    std::string error;
    EXPECT_FALSE(image::write_screen_png((dir.path() / "no" / "x.png").string(), fb, error));
    EXPECT_NE(error.find("x.png"), std::string::npos);

    test_support::write_whole_file(dir.path() / "junk.png", "not a picture");
    image::rgba_picture picture;
    error.clear();
    EXPECT_FALSE(image::read_png((dir.path() / "junk.png").string(), picture, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
