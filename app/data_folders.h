// Where the desktop game finds its own files when the player's current folder
// has none: the installed data folder, found from the program's own place, then
// the program's folder itself (as in the build folder).
#pragma once

#include <string>
#include <vector>

namespace app {

// The folder holding the running program, or "" when the system does not say.
std::string program_folder();

// <program folder>/<data folder relative to it>, then <program folder>; none
// when the program's folder is unknown.
std::vector<std::string> data_folders();

} // namespace app
