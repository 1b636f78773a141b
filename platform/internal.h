// Shared between the files of the PC itself; the game never includes this.
#pragma once

#include "text.h"

namespace pc {

void reset_graphics_state();
void reset_console();
void reset_random();
void close_all_files();

// The console's cursor and the graphics text style, for the files that draw text.
console_cursor &cursor();

} // namespace pc
