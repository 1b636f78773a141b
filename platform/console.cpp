// Console text, keyboard, speaker and clock calls: the trace, then the cells
// of text.h or the installed back end.
#include "backend.h"
#include "framebuffer.h"
#include "internal.h"
#include "pc.h"
#include "text.h"
#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pc {

namespace {
// Each call here writes a trace line when tracing is on and passes the work to the screen's cells
// or the current back end. Text from printf and fputs meets in console_text, which draws at the
// one cursor that gotoxy also moves. Calls that return a value from the back end, getch and time,
// trace after they have it; the others trace first.
console_cursor the_cursor;
char console_marker; // the console is this marker's address, not a file
} // namespace

// Serves only as a value to compare with, as fputs does; there is no FILE behind it, so a C
// library stream call must not get it.
FILE *const console = reinterpret_cast<FILE *>(&console_marker);

console_cursor &cursor() { return the_cursor; }

void reset_console() { the_cursor = console_cursor{}; }

void gotoxy(int column, int row) {
    if (tracing()) {
        trace_line("gotoxy").number(column).number(row);
    }
    // As on the PC, a cell outside the screen leaves the cursor where it is.
    if (column >= 1 && column <= CONSOLE_COLUMNS && row >= 1 && row <= CONSOLE_ROWS) {
        the_cursor.column = column;
        the_cursor.row = row;
    }
}

int printf(const char *format, ...) {
    char small[256];
    std::vector<char> large;
    char *text = small;

    std::va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf uses up `arguments`, so a second pass over long text needs its own copy.
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length without the terminator: 255 characters still fit in `small`,
    // while 256 need a buffer of 257 and a second formatting.
    if (length >= static_cast<int>(sizeof small)) {
        large.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    // A formatting error is returned as it is, with nothing traced or drawn.
    if (length < 0) {
        return length;
    }
    console_text("printf", text, static_cast<std::size_t>(length));
    return length;
}

int fputs(const char *text, FILE *stream) {
    if (stream != console) {
        return -1;
    }
    console_text("fputs", text, std::strlen(text));
    return 1;
}

void console_text(const char *call, const char *bytes, std::size_t count) {
    if (tracing()) {
        trace_line(call).text(bytes, count);
    }
    console_write(screen(), the_cursor, bytes, count);
}

int getch() {
    const int key = take_key(current_backend());
    if (tracing()) {
        trace_line("getch").number(key);
    }
    return key;
}

void sound(int hertz) {
    if (tracing()) {
        trace_line("sound").number(hertz);
    }
    current_backend().tone(hertz);
}

void nosound() {
    if (tracing()) {
        trace_line("nosound");
    }
    current_backend().tone(0);
}

void delay(int milliseconds) {
    if (tracing()) {
        trace_line("delay").number(milliseconds);
    }
    backend &devices = current_backend();
    // The picture has to be shown before the wait, or what the game drew would appear only after
    // the pause.
    present_changes(devices);
    devices.wait(milliseconds);
}

long time(long *result) {
    const long now = current_backend().seconds_now();
    if (tracing()) {
        trace_line("time").number(now);
    }
    if (result != nullptr) {
        *result = now;
    }
    return now;
}

} // namespace pc
