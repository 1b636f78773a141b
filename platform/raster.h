// The drawing primitives on a framebuffer: no state, no trace, every shape
// clipped to the screen. The graphics calls of pc.h are thin wrappers on these.
#pragma once

#include "framebuffer.h"

#include <cstdint>

namespace pc {

void clear_screen(framebuffer &fb);
void draw_pixel(framebuffer &fb, int x, int y, std::uint8_t colour);
// Both end points included; the same pixels whichever end comes first.
void draw_line(framebuffer &fb, int x1, int y1, int x2, int y2, std::uint8_t colour);
// Interior in `fill`, outline in `outline`; symmetric about the centre.
void draw_filled_ellipse(framebuffer &fb, int x, int y, int xradius, int yradius,
                         std::uint8_t outline, std::uint8_t fill);
// Fills the region around (x, y) bounded by `border` pixels and the screen edge.
void flood_fill(framebuffer &fb, int x, int y, std::uint8_t border, std::uint8_t fill);

} // namespace pc
