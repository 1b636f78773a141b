// The trace's text format: a call's name, then its values separated by single
// spaces, strings quoted with their escapes, each line ending in LF.
#include "trace.h"

#include <charconv>
#include <cstring>

namespace pc {

namespace trace_detail {
bool enabled = false;
}

namespace {

// Lines are gathered in a fixed buffer and handed on in large pieces: to the
// file, or to `kept` when the trace stays in memory.
constexpr std::size_t STAGE_SIZE = 1 << 16;
char stage[STAGE_SIZE];
std::size_t staged = 0;
std::string kept;          // the trace so far, when it stays in memory
std::FILE *sink = nullptr; // null: the lines stay in memory

void hand_on(const char *bytes, std::size_t count) {
    if (sink != nullptr) {
        std::fwrite(bytes, 1, count, sink);
    } else {
        kept.append(bytes, count);
    }
}

void drain() {
    hand_on(stage, staged);
    staged = 0;
}

// Room for `count` more bytes in the stage, or false when they can never fit.
bool make_room(std::size_t count) {
    if (staged + count > STAGE_SIZE) {
        drain();
    }
    return count <= STAGE_SIZE;
}

void put(const char *bytes, std::size_t count) {
    if (make_room(count)) {
        std::memcpy(stage + staged, bytes, count);
        staged += count;
    } else {
        hand_on(bytes, count);
    }
}

void put(char c) {
    if (staged == STAGE_SIZE) {
        drain();
    }
    stage[staged++] = c;
}

} // namespace

void trace_to_file(std::FILE *file) {
    staged = 0;
    kept.clear();
    sink = file;
    trace_detail::enabled = true;
}

void trace_to_memory() {
    staged = 0;
    kept.clear();
    sink = nullptr;
    trace_detail::enabled = true;
}

void trace_flush() {
    drain();
    if (sink != nullptr) {
        std::fflush(sink);
    }
}

void trace_off() {
    trace_flush();
    sink = nullptr;
    trace_detail::enabled = false;
}

const std::string &traced_text() {
    if (sink == nullptr) {
        drain();
    }
    return kept;
}

namespace {

// Bytes that stand for themselves inside a quoted trace string.
bool plain(unsigned char c) { return c >= 32 && c <= 126 && c != '\\' && c != '"'; }

} // namespace

void append_quoted(std::string &out, const char *bytes, std::size_t count) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < count) {
        std::size_t run = i;
        while (run < count && plain(static_cast<unsigned char>(bytes[run]))) {
            ++run;
        }
        out.append(bytes + i, run - i);
        if (run == count) {
            break;
        }
        const auto c = static_cast<unsigned char>(bytes[run]);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        i = run + 1;
    }
    out += '"';
}

trace_line::trace_line(const char *name) { put(name, std::strlen(name)); }

trace_line::~trace_line() { put('\n'); }

trace_line &trace_line::number(long value) {
    constexpr std::size_t LONGEST = 21; // a space, a sign and 19 digits
    make_room(LONGEST);
    stage[staged] = ' ';
    char *end = std::to_chars(stage + staged + 1, stage + staged + LONGEST, value).ptr;
    staged = static_cast<std::size_t>(end - stage);
    return *this;
}

trace_line &trace_line::text(const char *bytes, std::size_t count) {
    std::string quoted(" ");
    quoted.reserve(count + 3);
    append_quoted(quoted, bytes, count);
    put(quoted.data(), quoted.size());
    return *this;
}

trace_line &trace_line::text(const char *zero_terminated) {
    return text(zero_terminated, std::strlen(zero_terminated));
}

trace_line &trace_line::word(const char *bare) {
    put(' ');
    put(bare, std::strlen(bare));
    return *this;
}

} // namespace pc
