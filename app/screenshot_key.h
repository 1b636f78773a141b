// F10 and PrintScreen on the desktop: the 640 x 480 picture as a PNG of the 16
// colours in the user's pictures folder (`xdg-user-dir PICTURES`, else the home
// folder), named by the date and time.
#pragma once

#include "platform/framebuffer.h"

#include <string>

namespace app {

// The folder pictures go to.
std::string pictures_folder();

// Writes `picture` as skyhurlers-YYYY-MM-DD-HHMMSS.png there (never over
// another file); sets `path`, or false with one line in `error`.
bool save_screenshot(const pc::framebuffer &picture, std::string &path, std::string &error);

} // namespace app
