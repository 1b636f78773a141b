// The folders where a file the game opens by its bare name is looked for after
// the current folder: an installed game keeps its own files (the instructions)
// apart from the player's folder. The front end names them; by default there
// are none, and only the current folder is looked in. A front end with no
// folders at all keeps its files in memory instead.
#pragma once

#include <string>
#include <vector>

namespace pc {

void look_for_files_in(std::vector<std::string> folders);

// A file the front end keeps in memory (the browser has no folders): opening
// `name` reads these bytes, before any folder is looked in.
void keep_file_in_memory(std::string name, std::string bytes);

} // namespace pc
