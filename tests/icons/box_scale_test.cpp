// The icons' box filter on small pictures whose averages are known, and the
// icons the build drew from the title screen.
#include "icons/box_scale.h"
#include "image/png_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Colours are packed as red, green, blue, alpha from the highest byte down, so the final ff means
// opaque.
constexpr std::uint32_t red = 0xff0000ff;
constexpr std::uint32_t blue = 0x0000ffff;
constexpr std::uint32_t clear = 0x00000000;

// The pixels run row by row from the top left, and there must be side * side of them.
icons::rgba_picture picture(int side, std::vector<std::uint32_t> pixels) {
    return icons::rgba_picture{side, side, std::move(pixels)};
}

struct scale_case {
    const char *what;
    icons::rgba_picture source;
    int size;
    std::vector<std::uint32_t> expected;
};

TEST(BoxScale, AveragesTheAreaEachPixelCovers) {
    // Halving: two red pixels of four give 255 * 2 / 4 = 127.5, rounded up to 0x80. From 3 to 2,
    // each new pixel spans 1.5 columns; the right one takes half a red and one blue, so red is 255
    // / 3 = 0x55 and blue 0xaa. Beside clear pixels only alpha falls to 0x80: colours are weighted
    // by alpha, so red stays 0xff.
    const std::vector<scale_case> cases = {
        {"a whole-multiple enlargement repeats pixels",
         picture(2, {red, blue, blue, red}),
         4,
         {red, red, blue, blue, red, red, blue, blue, blue, blue, red, red, blue, blue, red, red}},
        {"halving averages four pixels", picture(2, {red, blue, blue, red}), 1, {0x800080ff}},
        {"a third of a pixel's weight at a fractional edge",
         picture(3, {red, red, blue, red, red, blue, red, red, blue}),
         2,
         {red, 0x5500aaff, red, 0x5500aaff}},
        {"a transparent neighbour does not darken the colour",
         picture(2, {red, clear, clear, red}),
         1,
         {0xff000080}},
        {"all transparent stays transparent", picture(2, {clear, clear, clear, clear}), 1, {clear}},
        {"the same size is unchanged",
         picture(2, {red, blue, clear, red}),
         2,
         {red, blue, clear, red}},
    };
    for (const scale_case &c : cases) {
        const icons::rgba_picture scaled = icons::box_scale(c.source, c.size);
        EXPECT_EQ(scaled.width, c.size) << c.what;
        EXPECT_EQ(scaled.height, c.size) << c.what;
        EXPECT_EQ(scaled.pixels, c.expected) << c.what;
    }
}

TEST(BoxScale, CropTakesTheSquareAndTheBackgroundGoes) {
    const icons::rgba_picture source{3, 2, {blue, red, blue, blue, blue, red}};
    // Takes the 2 by 2 square whose top left is column 1, row 0, leaving out the first column.
    icons::rgba_picture square = icons::crop(source, 1, 0, 2);
    EXPECT_EQ(square.pixels, (std::vector<std::uint32_t>{red, blue, blue, red}));
    icons::make_transparent(square, blue);
    EXPECT_EQ(square.pixels, (std::vector<std::uint32_t>{red, clear, clear, red}));
}

TEST(BuiltIcons, EverySizeIsTheLauncherOnNothing) {
    for (const int size : {16, 32, 48, 64, 128, 192, 256, 512}) {
        // A relative path, so the test must run in the directory that holds the built icons
        // folder.
        const std::string path = "icons/skyhurlers-" + std::to_string(size) + ".png";
        icons::rgba_picture icon;
        std::string error;
        ASSERT_TRUE(image::read_png(path, icon, error)) << error;
        EXPECT_EQ(icon.width, size) << path;
        EXPECT_EQ(icon.height, size) << path;
        // Comparing with `clear` asks for zero colour as well as zero alpha.
        EXPECT_EQ(icon.at(0, 0), clear) << path << ": the corner is background";
        EXPECT_EQ(icon.at(size / 2, size / 2), clear) << path << ": the launcher's hole";
        // Left of the hole, half way to the edge, is the launcher's blue.
        EXPECT_EQ(icon.at(size / 4, size / 2), 0x0000aaffu) << path;
    }
}

} // namespace
