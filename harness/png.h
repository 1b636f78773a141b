// Pictures of the screen as PNG files: a palette image of the 16 colours for
// the harness, and a reader for checking what was written.
#pragma once

#include "platform/framebuffer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace harness {

// Writes `fb` as a 640 x 480 palette PNG. On failure returns false with the
// reason in `error`.
bool write_png(std::FILE *file, const pc::framebuffer &fb, std::string &error);
bool write_png(const std::string &path, const pc::framebuffer &fb, std::string &error);

struct png_picture {
    int width = 0;
    int height = 0;
    bool has_palette = false;
    std::vector<std::uint32_t> rgb; // 0xRRGGBB per pixel, row after row

    std::uint32_t at(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }
};

// Reads any PNG file; on failure returns false with the reason in `error`.
bool read_png(const std::string &path, png_picture &picture, std::string &error);

} // namespace harness
