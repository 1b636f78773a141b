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

std::string pending;       // lines not yet written to the file
std::FILE *sink = nullptr; // null: the lines stay in memory
constexpr std::size_t FLUSH_SIZE = 1 << 16;

} // namespace

void trace_to_file(std::FILE *file) {
    pending.clear();
    sink = file;
    trace_detail::enabled = true;
}

void trace_to_memory() {
    pending.clear();
    sink = nullptr;
    trace_detail::enabled = true;
}

void trace_flush() {
    if (sink != nullptr && !pending.empty()) {
        std::fwrite(pending.data(), 1, pending.size(), sink);
        std::fflush(sink);
        pending.clear();
    }
}

void trace_off() {
    trace_flush();
    sink = nullptr;
    trace_detail::enabled = false;
}

const std::string &traced_text() { return pending; }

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

trace_line::trace_line(const char *name) { pending += name; }

trace_line::~trace_line() {
    pending += '\n';
    if (sink != nullptr && pending.size() >= FLUSH_SIZE) {
        trace_flush();
    }
}

trace_line &trace_line::number(long value) {
    char digits[24] = {' '};
    const auto end = std::to_chars(digits + 1, digits + sizeof digits, value).ptr;
    pending.append(digits, static_cast<std::size_t>(end - digits));
    return *this;
}

trace_line &trace_line::text(const char *bytes, std::size_t count) {
    pending += ' ';
    append_quoted(pending, bytes, count);
    return *this;
}

trace_line &trace_line::text(const char *zero_terminated) {
    return text(zero_terminated, std::strlen(zero_terminated));
}

trace_line &trace_line::word(const char *bare) {
    pending += ' ';
    pending += bare;
    return *this;
}

} // namespace pc
