// Placeholder until the fonts land.
#include "text.h"

namespace pc {

void draw_text(framebuffer &, int, int, const char *, const text_style &, std::uint8_t) {}
void console_write(framebuffer &, console_cursor &, const char *, std::size_t) {}

} // namespace pc
