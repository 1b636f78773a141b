// Reading and writing the icons' PNG files as RGBA pixels (libpng's simplified
// interface, as the harness uses for its screenshots).
#pragma once

#include "box_scale.h"

#include <string>

namespace icons {

// On failure these return false with the reason in `error`.
bool read_rgba_png(const std::string &path, rgba_picture &picture, std::string &error);
bool write_rgba_png(const std::string &path, const rgba_picture &picture, std::string &error);

} // namespace icons
