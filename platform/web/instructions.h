// The instructions file's bytes, built into the page's program: the browser
// has no folder to read it from.
#pragma once

#include <string>

namespace pc::web {

std::string instructions();

} // namespace pc::web
