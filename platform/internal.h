// The resets and the text cursor that the PC's own files share; the game never
// includes this.
#pragma once

#include "text.h"

namespace pc {

void reset_graphics_state();
void reset_console();
void reset_random();
void close_all_files();

// The console's cursor, for the files that write console text.
console_cursor &cursor();

} // namespace pc
