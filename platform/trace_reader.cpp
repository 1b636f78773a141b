// Trace lines back into calls: each line is checked against the shape of its
// call (numbers, quoted strings, bare words) before anything is kept.
#include "trace_reader.h"

#include "escapes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace pc {

namespace {

// The values a call's line carries: i an integer, s a quoted string, w a bare word.
struct call_shape {
    // Compared whole by find_shape. parse_line rejects a name with anything but a to z before the
    // lookup, so an entry spelled otherwise could never match.
    std::string_view name;
    // One letter per value in line order, so its length is also the required number of values;
    // empty means the call takes none.
    std::string_view values;
    std::optional<replay_kind> drawn; // empty: checked, then skipped
};

// parse_line copies a drawn call's integers into `numbers` with no bounds check and keeps a single
// text. The longest drawn shapes hold four integers, and none holds more than one string; a new
// entry must fit both limits.
constexpr call_shape SHAPES[] = {
    {"initgraph", "is", replay_kind::initgraph},
    {"closegraph", "", replay_kind::closegraph},
    {"clearviewport", "", replay_kind::clearviewport},
    {"setcolor", "i", replay_kind::setcolor},
    {"setfillstyle", "ii", replay_kind::setfillstyle},
    {"fillellipse", "iiii", replay_kind::fillellipse},
    {"line", "iiii", replay_kind::line},
    {"putpixel", "iii", replay_kind::putpixel},
    {"floodfill", "iii", replay_kind::floodfill},
    {"settextstyle", "iii", replay_kind::settextstyle},
    {"settextjustify", "ii", replay_kind::settextjustify},
    {"outtextxy", "iis", replay_kind::outtextxy},
    {"gotoxy", "ii", replay_kind::gotoxy},
    {"printf", "s", replay_kind::printf},
    {"fputs", "s", replay_kind::fputs},
    {"registerbgifont", "", std::nullopt},
    {"registerbgidriver", "", std::nullopt},
    {"nosound", "", std::nullopt},
    {"fclose", "", std::nullopt},
    {"getch", "i", std::nullopt},
    {"sound", "i", std::nullopt},
    {"delay", "i", std::nullopt},
    {"srand", "i", std::nullopt},
    {"rand", "i", std::nullopt},
    {"time", "i", std::nullopt},
    {"fopen", "ssw", std::nullopt},
    {"end", "w", std::nullopt},
};

const call_shape *find_shape(std::string_view name) {
    for (const call_shape &shape : SHAPES) {
        if (shape.name == name) {
            return &shape;
        }
    }
    return nullptr;
}

// An empty token is no word, which is how a blank line or one starting with a space fails as a
// call name.
bool is_lower_word(std::string_view token) {
    if (token.empty()) {
        return false;
    }
    for (const char c : token) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}

// Accepts an optional minus and decimal digits only. The characters are checked first because
// strtoll alone would also take leading blanks or a plus sign and stop quietly at trailing junk.
bool parse_integer(std::string_view token, long long &value) {
    const std::size_t first_digit = !token.empty() && token[0] == '-' ? 1 : 0;
    // Equal sizes mean no digits at all: "" gives 0 and 0, "-" gives 1 and 1.
    if (token.size() == first_digit || token.size() > 24) {
        return false;
    }
    for (std::size_t i = first_digit; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') {
            return false;
        }
    }
    // strtoll needs a terminating NUL, which a view into the middle of a line lacks.
    const std::string digits(token);
    // strtoll reports overflow through errno but never resets it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    value = std::strtoll(digits.c_str(), nullptr, 10);
    return errno == 0;
}

// One value of a line: what it is, as the shape letters name it.
struct value_token {
    char type = 'w';
    long long number = 0;
    std::string text;
};

// Splits the rest of a line, after the call's name, into its values.
bool read_values(std::string_view line, std::size_t pos, std::vector<value_token> &values,
                 std::string &reason) {
    values.clear();
    while (pos < line.size()) {
        // At the top of each pass `pos` is on the space before a value. This turns down a doubled
        // space, a trailing space, and text glued to a closing quote, as in "a"b.
        if (line[pos] != ' ' || pos + 1 == line.size() || line[pos + 1] == ' ') {
            reason = "values must be separated by single spaces";
            return false;
        }
        ++pos;
        value_token value;
        if (line[pos] == '"') {
            // Moves `pos` past the closing quote itself, so only the unquoted branch has to set
            // it.
            if (!unquote(line, pos, value.text)) {
                reason = "bad quoted string";
                return false;
            }
            value.type = 's';
        } else {
            const std::size_t end = std::min(line.find(' ', pos), line.size());
            const std::string_view token = line.substr(pos, end - pos);
            if (parse_integer(token, value.number)) {
                value.type = 'i';
            } else if (is_lower_word(token)) {
                value.type = 'w';
                value.text = token;
            } else {
                reason = "bad value '" + std::string(token) + "'";
                return false;
            }
            pos = end;
        }
        values.push_back(std::move(value));
    }
    return true;
}

// Words a shape for the error message: "iis" becomes "a number, a number, a quoted string".
std::string shape_text(std::string_view values) {
    std::string text;
    for (const char type : values) {
        text += text.empty() ? "" : ", ";
        text += type == 'i' ? "a number" : type == 's' ? "a quoted string" : "a word";
    }
    return text.empty() ? "no values" : text;
}

// Checks one line and, for a drawing or console call, appends it to `calls`.
bool parse_line(std::string_view line, std::vector<replay_call> &calls,
                std::vector<value_token> &values, std::string &reason, bool &known) {
    const std::size_t name_end = std::min(line.find(' '), line.size());
    const std::string_view name = line.substr(0, name_end);
    if (!is_lower_word(name)) {
        reason = line.empty() ? "empty line" : "bad call name '" + std::string(name) + "'";
        return false;
    }
    // The values are read before the name is looked up, so even an unknown call must be well
    // formed.
    if (!read_values(line, name_end, values, reason)) {
        return false;
    }
    const call_shape *shape = find_shape(name);
    if (shape == nullptr) {
        return true; // a call that does not draw, written by a later version
    }
    known = true;
    // The count is compared first; the loop then indexes both sequences with the same i.
    bool fits = values.size() == shape->values.size();
    for (std::size_t i = 0; fits && i < values.size(); ++i) {
        // Integers of a drawn call must fit an int because they are narrowed below. Skipped calls,
        // such as time, may carry any long long.
        fits = values[i].type == shape->values[i] &&
               (values[i].type != 'i' || !shape->drawn ||
                (values[i].number >= INT_MIN && values[i].number <= INT_MAX));
    }
    if (!fits) {
        reason = std::string(name) + " takes " + shape_text(shape->values);
        return false;
    }
    if (!shape->drawn) {
        return true;
    }
    replay_call call;
    call.kind = *shape->drawn;
    // Counts integers apart from texts: outtextxy 10 20 "hi" gives numbers[0] = 10, numbers[1] =
    // 20 and the text hi.
    std::size_t next_number = 0;
    for (value_token &value : values) {
        if (value.type == 'i') {
            call.numbers[next_number++] = static_cast<int>(value.number);
        } else {
            call.text = std::move(value.text);
        }
    }
    calls.push_back(std::move(call));
    return true;
}

} // namespace

// `pos` must be on the opening quote. On success it ends one past the closing quote; on failure it
// is unchanged, though `text` may hold a partial result.
bool unquote(std::string_view line, std::size_t &pos, std::string &text) {
    text.clear();
    if (pos >= line.size() || line[pos] != '"') {
        return false;
    }
    for (std::size_t i = pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c != '\\') {
            text += c;
        } else if (!decode_escape(line, i, TRACE_ESCAPES, text)) {
            return false;
        }
    }
    // The line ended before a closing quote.
    return false;
}

// All or nothing: the first bad line ends the parse and leaves `calls` as it was. Success replaces
// its contents instead of appending, and `error` may be null.
bool parse_trace(std::string_view trace, std::vector<replay_call> &calls, std::string *error) {
    std::vector<replay_call> parsed;
    std::vector<value_token> values;
    std::string reason;
    std::size_t line_number = 0;
    std::size_t start = 0;
    // Set by the first recognised call and never cleared, so one such line anywhere is enough.
    bool known = false;
    // A final LF leaves `start` at the size, so it adds no empty line; without one, `start` ends
    // one past the size, which also stops the loop. A blank line in between is an error.
    while (start < trace.size()) {
        ++line_number;
        const std::size_t end = std::min(trace.find('\n', start), trace.size());
        std::string_view line = trace.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1); // written on a system with CR LF line ends
        }
        if (!parse_line(line, parsed, values, reason, known)) {
            if (error != nullptr) {
                *error = "line " + std::to_string(line_number) + ": " + reason;
            }
            return false;
        }
        start = end + 1;
    }
    // Every run traces calls this version knows; a file without one is no trace.
    if (!known) {
        if (error != nullptr) {
            *error =
                trace.empty() ? "empty, not a trace" : "no call of the game in it, not a trace";
        }
        return false;
    }
    calls = std::move(parsed);
    return true;
}

} // namespace pc
