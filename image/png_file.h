// PNG files: any PNG read as RGBA pixels, an RGBA picture written, and the
// screen written as a palette image of its 16 colours, so that a picture of it
// is exact and small.
#pragma once

#include "image/rgba_picture.h"
#include "platform/framebuffer.h"

#include <cstdio>
#include <string>

namespace image {

// Each returns false on failure with the reason, naming the file, in `error`.

// Refuses a picture larger than 8192 pixels a side. `has_palette`, if given,
// says whether the file held palette indices.
bool read_png(const std::string &path, rgba_picture &picture, std::string &error,
              bool *has_palette = nullptr);
bool write_png(const std::string &path, const rgba_picture &picture, std::string &error);

// The 640 x 480 screen as a palette PNG; the FILE form flushes but leaves it open.
bool write_screen_png(std::FILE *file, const pc::framebuffer &screen, std::string &error);
bool write_screen_png(const std::string &path, const pc::framebuffer &screen, std::string &error);

} // namespace image
