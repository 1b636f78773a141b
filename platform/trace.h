// The trace: one line per platform call the game makes, for tests and replays.
// When it is off, a call pays for one test of a flag.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace pc {

namespace trace_detail {
extern bool enabled;
}

inline bool tracing() { return trace_detail::enabled; }

// Start tracing into a file (kept open by the caller) or into memory.
void trace_to_file(std::FILE *file);
void trace_to_memory();
void trace_off();
void trace_flush();
// What has been traced into memory so far.
const std::string &traced_text();

// Builds one trace line; the line is written when the object goes out of scope.
class trace_line {
  public:
    explicit trace_line(const char *name);
    ~trace_line();
    trace_line(const trace_line &) = delete;
    trace_line &operator=(const trace_line &) = delete;

    trace_line &number(long value);
    trace_line &text(const char *bytes, std::size_t count);
    trace_line &text(const char *zero_terminated);
    trace_line &word(const char *bare);
};

// Appends `bytes` to `out` as a quoted trace string with its escapes.
void append_quoted(std::string &out, const char *bytes, std::size_t count);

} // namespace pc
