// The graphics calls: the drawing state (colours, text style), the trace, and
// the primitives of raster.h on the one screen.
#include "backend.h"
#include "internal.h"
#include "pc.h"
#include "raster.h"
#include "trace.h"

namespace pc {

const linked_font triplex_font{"triplex"};
const linked_driver EGAVGA_driver{"EGAVGA"};

namespace {

struct drawing_state {
    std::uint8_t colour = WHITE;
    std::uint8_t fill = WHITE;
    text_style text;
};

// Shared by all the calls below: the setters change it and the drawing calls read it as they run,
// so a new colour affects only what is drawn afterwards.
drawing_state state;

// Keeps the low four bits, so any int lands on one of the 16 palette entries: 17 becomes 1 and -1
// becomes 15.
std::uint8_t palette_index(int colour) { return static_cast<std::uint8_t>(colour & 15); }

} // namespace

void reset_graphics_state() { state = drawing_state{}; }

// The font passed in is not looked at; the call leaves a trace line and returns 1 every time.
int registerbgifont(const linked_font &) {
    if (tracing()) {
        trace_line("registerbgifont");
    }
    return 1;
}

int registerbgidriver(const linked_driver &) {
    if (tracing()) {
        trace_line("registerbgidriver");
    }
    return 1;
}

void initgraph(int *driver, int *mode, const char *path) {
    if (tracing()) {
        // Traced before the driver is overwritten below, so the line shows the value the game
        // asked for. A null driver is written as 0 and a null path as empty text.
        trace_line("initgraph").number(driver != nullptr ? *driver : 0).text(path ? path : "");
    }
    if (driver != nullptr) {
        *driver = 9; // VGA
    }
    if (mode != nullptr) {
        *mode = 2; // 640 x 480, 16 colours
    }
    // A second initgraph starts afresh too: colours and text style from earlier drawing do not
    // carry over.
    clear_screen(screen());
    reset_graphics_state();
}

// Only traced: the picture and the drawing state stay as they were.
void closegraph() {
    if (tracing()) {
        trace_line("closegraph");
    }
}

void clearviewport() {
    if (tracing()) {
        trace_line("clearviewport");
    }
    // Clears the whole screen but, unlike initgraph, keeps the colours and text style.
    clear_screen(screen());
}

void setcolor(int colour) {
    // The trace takes the number as the game gave it, before it is reduced to a palette index.
    if (tracing()) {
        trace_line("setcolor").number(colour);
    }
    state.colour = palette_index(colour);
}

void setfillstyle(int pattern, int colour) {
    if (tracing()) {
        trace_line("setfillstyle").number(pattern).number(colour);
    }
    // Pattern 0 fills with the background; every other pattern is drawn solid.
    state.fill = pattern == EMPTY_FILL ? std::uint8_t{BLACK} : palette_index(colour);
}

void fillellipse(int x, int y, int xradius, int yradius) {
    if (tracing()) {
        trace_line("fillellipse").number(x).number(y).number(xradius).number(yradius);
    }
    draw_filled_ellipse(screen(), x, y, xradius, yradius, state.colour, state.fill);
}

void line(int x1, int y1, int x2, int y2) {
    if (tracing()) {
        trace_line("line").number(x1).number(y1).number(x2).number(y2);
    }
    draw_line(screen(), x1, y1, x2, y2, state.colour);
}

// Uses its own colour argument and leaves the one set by setcolor alone.
void putpixel(int x, int y, int colour) {
    if (tracing()) {
        trace_line("putpixel").number(x).number(y).number(colour);
    }
    draw_pixel(screen(), x, y, palette_index(colour));
}

void floodfill(int x, int y, int border) {
    if (tracing()) {
        trace_line("floodfill").number(x).number(y).number(border);
    }
    // The border comes from the argument, the paint from the last setfillstyle; the setcolor
    // colour plays no part.
    flood_fill(screen(), x, y, palette_index(border), state.fill);
}

void settextstyle(int font, int direction, int size) {
    if (tracing()) {
        trace_line("settextstyle").number(font).number(direction).number(size);
    }
    // Stored as given, without a check here, and used when outtextxy next draws. The justification
    // is kept.
    state.text.font = font;
    state.text.direction = direction;
    state.text.size = size;
}

void settextjustify(int horizontal, int vertical) {
    if (tracing()) {
        trace_line("settextjustify").number(horizontal).number(vertical);
    }
    state.text.horizontal = horizontal;
    state.text.vertical = vertical;
}

void outtextxy(int x, int y, const char *text) {
    if (tracing()) {
        trace_line("outtextxy").number(x).number(y).text(text);
    }
    draw_text(screen(), x, y, text, state.text, state.colour);
}

} // namespace pc
