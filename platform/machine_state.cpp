// The cursor, read through the console's own accessor.
#include "machine_state.h"

#include "internal.h"

namespace pc {

console_cursor console_position() { return cursor(); }

} // namespace pc
