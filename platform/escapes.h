// The backslash escapes of the trace's quoted strings and of the harness's key
// scripts, read by one decoder so the two can never disagree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// Which escapes a text allows, beside \\ and \xHH (two hex digits, either case).
struct escape_set {
    bool quote = false;   // \" a double quote (trace strings)
    bool newline = false; // \n (trace strings)
    bool escape = false;  // \e ESC (key scripts)
};

constexpr escape_set TRACE_ESCAPES{true, true, false};
constexpr escape_set KEY_ESCAPES{false, false, true};

// With text[at] a backslash, appends the byte its escape stands for to `out`
// and leaves `at` on the escape's last character. False if it is not one of
// `allowed` (\r, \b and \t always are).
bool decode_escape(std::string_view text, std::size_t &at, escape_set allowed, std::string &out);

} // namespace pc
