// The palette conversion for presenting: every index gives its colour, at
// every position of the screen, for any table, and only the low four bits count.
#include "platform/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

std::array<std::uint32_t, 16> argb_table() {
    std::array<std::uint32_t, 16> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = 0xFF000000u | pc::PALETTE_RGB[i];
    }
    return table;
}

std::vector<std::uint32_t> converted(const pc::framebuffer &fb,
                                     const std::array<std::uint32_t, 16> &table) {
    std::vector<std::uint32_t> out(pc::SCREEN_PIXELS, 0xDEADBEEFu);
    pc::convert_palette(fb, table, out.data());
    return out;
}

TEST(ConvertPalette, EveryPixelGetsTheColourOfItsIndex) {
    pc::framebuffer fb;
    // Neighbours differ in every pairing, so a swapped pair would show.
    for (std::size_t i = 0; i < fb.pixels.size(); ++i) {
        fb.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
    }
    const auto table = argb_table();
    const std::vector<std::uint32_t> out = converted(fb, table);
    for (std::size_t i = 0; i < fb.pixels.size(); ++i) {
        ASSERT_EQ(out[i], table[fb.pixels[i]]) << "pixel " << i;
    }
}

TEST(ConvertPalette, OnlyTheLowFourBitsOfAnIndexCount) {
    pc::framebuffer fb;
    for (std::size_t i = 0; i < fb.pixels.size(); ++i) {
        fb.pixels[i] = static_cast<std::uint8_t>(i % 256);
    }
    const auto table = argb_table();
    const std::vector<std::uint32_t> out = converted(fb, table);
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(out[i], table[i % 16]) << "index " << i;
    }
}

TEST(ConvertPalette, ANewTableTakesEffectAtOnce) {
    pc::framebuffer fb;
    fb.pixels.fill(3);
    fb.pixels[1] = 12;
    auto table = argb_table();
    EXPECT_EQ(converted(fb, table)[0], 0xFF00AAAAu);
    table[3] = 0x12345678u;
    table[12] = 0x9ABCDEF0u;
    const std::vector<std::uint32_t> out = converted(fb, table);
    EXPECT_EQ(out[0], 0x12345678u);
    EXPECT_EQ(out[1], 0x9ABCDEF0u);
    EXPECT_EQ(out.back(), 0x12345678u);
}

// Part of a row, of any length and at any offset: nothing beyond `count` is written.
TEST(ConvertPalette, AnyRunLengthConvertsExactlyItsPixels) {
    std::vector<std::uint8_t> indices(40);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<std::uint8_t>(15 - i % 16);
    }
    const auto table = argb_table();
    for (const std::size_t start : {0u, 1u, 3u}) {
        for (std::size_t count = 0; count + start <= indices.size(); ++count) {
            std::vector<std::uint32_t> out(count + 1, 0xDEADBEEFu);
            pc::convert_palette(indices.data() + start, count, table, out.data());
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_EQ(out[i], table[indices[start + i]]) << start << " " << count << " " << i;
            }
            EXPECT_EQ(out[count], 0xDEADBEEFu) << start << " " << count;
        }
    }
}

} // namespace
