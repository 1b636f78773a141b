// The player's own folders of the desktop program, as the XDG base directory
// rules place them: $XDG_CONFIG_HOME/skyhurlers for the settings,
// $XDG_STATE_HOME/skyhurlers for the kept matches, each under the home folder
// when its variable is not set to an absolute path.
#pragma once

#include <string>

namespace app {

// VARIABLE/skyhurlers, else $HOME/UNDER_HOME/skyhurlers; "" when neither is
// an absolute path.
std::string user_folder(const char *variable, const char *under_home);

// Makes `folder` and the folders above it that are missing, each for the
// player only. False with one line in `error`.
bool make_private_folder(const std::string &folder, std::string &error);

} // namespace app
