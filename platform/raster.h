// The drawing primitives on a framebuffer: no state, no trace, every shape
// clipped to the screen. The graphics calls of pc.h are thin wrappers on these.
// Every call marks the rows it may have drawn on as changed.
#pragma once

#include "framebuffer.h"

#include <cstdint>

namespace pc {

void clear_screen(framebuffer &fb);
void draw_pixel(framebuffer &fb, int x, int y, std::uint8_t colour);
// Both end points included; the same pixels whichever end comes first.
void draw_line(framebuffer &fb, int x1, int y1, int x2, int y2, std::uint8_t colour);
// Interior in `fill`, outline in `outline`; symmetric about the centre.
// A negative radius counts as its absolute value; radii above 32767 as 32767.
void draw_filled_ellipse(framebuffer &fb, int x, int y, int xradius, int yradius,
                         std::uint8_t outline, std::uint8_t fill);
// Fills the region around (x, y) bounded by `border` pixels and the screen edge.
void flood_fill(framebuffer &fb, int x, int y, std::uint8_t border, std::uint8_t fill);

// One row of pixels from x1 to x2 (either order), clipped; shared by the shapes.
void draw_span(framebuffer &fb, std::int64_t y, std::int64_t x1, std::int64_t x2,
               std::uint8_t colour);

} // namespace pc
