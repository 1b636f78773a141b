// One decoder for the escapes of traces and key scripts.
#include "escapes.h"

namespace pc {

namespace {

// 0..15, or -1 when `c` is not a hexadecimal digit.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// A lone backslash at the end of the text returns false with `at` unmoved. Otherwise `at` steps to
// the escape letter first, so it has moved even when the result is false.
bool decode_escape(std::string_view text, std::size_t &at, escape_set allowed, std::string &out) {
    if (at + 1 >= text.size()) {
        return false;
    }
    const char escape = text[++at];
    switch (escape) {
    case '\\':
        out += '\\';
        return true;
    case 'r':
        out += '\r';
        return true;
    case 'b':
        out += '\b';
        return true;
    case 't':
        out += '\t';
        return true;
    // From here the byte is appended before `allowed` is asked, so a refused escape returns false
    // with its byte already in `out`.
    case '"':
        out += '"';
        return allowed.quote;
    case 'n':
        out += '\n';
        return allowed.newline;
    case 'e':
        out += '\x1b';
        return allowed.escape;
    case 'x': {
        // Both digits are checked before `at` moves, and a text too short counts as a bad digit.
        // For \x1B, 1 * 16 + 11 gives 27.
        const int high = at + 1 < text.size() ? hex_digit(text[at + 1]) : -1;
        const int low = at + 2 < text.size() ? hex_digit(text[at + 2]) : -1;
        if (high < 0 || low < 0) {
            return false;
        }
        out += static_cast<char>(high * 16 + low);
        at += 2;
        return true;
    }
    default:
        return false;
    }
}

} // namespace pc
