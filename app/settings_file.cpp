// Parsing and writing settings.ini. Every value is range-checked; the file is
// read only when it is a plain file of a sensible size, and written through a
// temporary file in the same folder so a crash never leaves half a file.
#include "app/settings_file.h"

#include "app/user_folders.h"
#include "files/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

using pc::desktop::choices;
using pc::desktop::scale_choice;

// Turns the player's settings into key=value text and back. Reading goes from read_settings, which
// vets and loads the file, to parse_settings, which splits it into lines, to store, which checks
// one value and puts it into the caller's choices. Values land there one by one, so a key that is
// missing or bad leaves what the caller had. Problems come back as a single line of text and do
// not stop the good settings from being used. Writing goes through format_settings, whose keys
// must match those store knows.
constexpr std::size_t LARGEST_FILE = 4096;
constexpr int LARGEST_SCALE = 8;
constexpr long FARTHEST_PLACE = 100000;

// The result is a view into the same text, so nothing is copied. A carriage return is dropped at
// the end only, which lets files with Windows line ends parse.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Accepts plain decimal digits with an optional leading minus: "-5" passes, while "+5", " 5" and
// "5px" do not. Out of range gives no value; nothing is clamped.
std::optional<long> whole_number(std::string_view text, long low, long high) {
    const std::string digits(text);
    // The empty test comes first because digits[0] is read next. A lone "-" gets through the digit
    // search and needs its own test. Text over 12 characters is refused before strtol sees it.
    if (digits.empty() ||
        digits.find_first_not_of("0123456789", digits[0] == '-' ? 1 : 0) != std::string::npos ||
        digits == "-" || digits.size() > 12) {
        return std::nullopt;
    }
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> yes_or_no(std::string_view text) {
    if (text == "yes") {
        return true;
    }
    if (text == "no") {
        return false;
    }
    return std::nullopt;
}

std::optional<scale_choice> scale_of(std::string_view text) {
    if (text == "auto") {
        return scale_choice{};
    }
    if (text == "fill") {
        return scale_choice{scale_choice::fill, 0};
    }
    // "3" gives whole with 3 times; "0" and "9" fall outside 1 to 8 and are refused.
    if (const auto times = whole_number(text, 1, LARGEST_SCALE)) {
        return scale_choice{scale_choice::whole, static_cast<int>(*times)};
    }
    return std::nullopt;
}

// Stores one key's value; false with what it needs in `why` otherwise.
bool store(std::string_view key, std::string_view value, choices &into, std::optional<long> &x,
           std::optional<long> &y, std::string &why) {
    if (key == "fullscreen" || key == "muted" || key == "whole") {
        const auto flag = yes_or_no(value);
        if (!flag) {
            why = "needs yes or no";
            return false;
        }
        (key == "fullscreen" ? into.fullscreen
         : key == "muted"    ? into.muted
                             : into.keep_whole) = *flag;
    } else if (key == "scale") {
        const auto scale = scale_of(value);
        if (!scale) {
            why = "needs auto, fill or 1 to " + std::to_string(LARGEST_SCALE);
            return false;
        }
        into.scale = *scale;
    } else if (key == "volume") {
        const auto volume = whole_number(value, 0, 100);
        if (!volume) {
            why = "needs 0 to 100";
            return false;
        }
        into.volume = static_cast<int>(*volume);
    } else if (key == "x" || key == "y") {
        // Negative places are valid, since a window can stand left of or above the origin.
        const auto place = whole_number(value, -FARTHEST_PLACE, FARTHEST_PLACE);
        if (!place) {
            why = "needs a whole number of pixels";
            return false;
        }
        (key == "x" ? x : y) = place;
    } else {
        // This also catches misspelt keys, so they are reported and not silently skipped.
        why = "is not a setting";
        return false;
    }
    return true;
}

std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 40)) {
        out += c >= 32 && c < 127 ? c : '?';
    }
    return out;
}

} // namespace

std::string settings_path() {
    // Without a folder the path is empty too; a bare "/settings.ini" would point at the root.
    const std::string folder = user_folder("XDG_CONFIG_HOME", ".config");
    return folder.empty() ? "" : folder + "/settings.ini";
}

void parse_settings(std::string_view text, choices &into, std::string &problem) {
    // Some editors begin a UTF-8 file with a byte order mark.
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    // Held back until the end, because the two may come in either order and count only as a pair.
    std::optional<long> x;
    std::optional<long> y;
    int bad_lines = 0;
    int settings = 0;
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack a newline; taking the whole rest then empties the text and ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        // Stands if there is no equals sign; otherwise store replaces it when it refuses the
        // value.
        std::string why = "is not key=value";
        const std::string_view key = trimmed(line.substr(0, equals));
        if (equals != std::string_view::npos &&
            store(key, trimmed(line.substr(equals + 1)), into, x, y, why)) {
            ++settings;
            continue;
        }
        // The count goes up for each bad line, but only the first one writes the message.
        if (bad_lines++ == 0) {
            problem = "line " + std::to_string(line_number) + " '" + printable(line) + "' " + why;
        }
    }
    if (x && y) {
        into.position = pc::desktop::window_position{static_cast<int>(*x), static_cast<int>(*y)};
    } else if ((x || y) && bad_lines++ == 0) {
        problem = "the window's place needs both x and y";
    }
    if (bad_lines > 1) {
        problem += " (and " + std::to_string(bad_lines - 1) + " more)";
    }
    // An empty file, or one of comments alone, has no bad line and is still reported.
    if (bad_lines == 0 && settings == 0) {
        problem = "it holds no settings";
    }
    if (!problem.empty()) {
        problem += "; the good ones are used";
    }
}

// The first line starts with "#", which parse_settings skips, so the text reads back without a
// complaint.
std::string format_settings(const choices &values) {
    std::string text = "# How Skyhurlers was last played; the game rewrites this file.\n";
    text += std::string("fullscreen=") + (values.fullscreen ? "yes" : "no") + "\n";
    text += "scale=";
    switch (values.scale.how) {
    case scale_choice::from_display:
        text += "auto";
        break;
    case scale_choice::fill:
        text += "fill";
        break;
    case scale_choice::whole:
        text += std::to_string(values.scale.times);
        break;
    }
    text += "\n";
    text += std::string("whole=") + (values.keep_whole ? "yes" : "no") + "\n";
    // Written as a pair or not at all, as the parser demands.
    if (values.position) {
        text += "x=" + std::to_string(values.position->x) + "\n";
        text += "y=" + std::to_string(values.position->y) + "\n";
    }
    text += std::string("muted=") + (values.muted ? "yes" : "no") + "\n";
    text += "volume=" + std::to_string(values.volume) + "\n";
    return text;
}

// Either the file is refused as a whole and `into` stays untouched, or its good lines are taken.
void read_settings(const std::string &path, choices &into, std::string &problem) {
    problem.clear();
    // O_NONBLOCK keeps the open from hanging on a named pipe before the file's type has been
    // checked.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // A missing file is normal, as on a first start, and leaves the values as they are without
        // a message.
        if (errno != ENOENT) {
            problem = "cannot read " + path + ": " + std::strerror(errno) + "; not used";
        }
        return;
    }
    struct stat status {};
    std::string text;
    // Asked of the open descriptor, so the answer is about the very file that is read below.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = path + " is not a plain file; not used";
    } else if (static_cast<std::size_t>(status.st_size) > LARGEST_FILE) {
        problem = path + " is larger than " + std::to_string(LARGEST_FILE) + " bytes; not used";
    } else {
        // The size is checked again while reading, since the file can grow after fstat. One byte
        // over the limit lets a single read show it: 4097 bytes arrive, the loop stops and the
        // text is refused.
        char chunk[LARGEST_FILE + 1];
        ssize_t count = 0;
        while ((count = ::read(descriptor, chunk, sizeof chunk)) > 0 &&
               text.size() <= LARGEST_FILE) {
            text.append(chunk, static_cast<std::size_t>(count));
        }
        if (count < 0) {
            problem = "cannot read " + path + ": " + std::strerror(errno) + "; not used";
        } else if (text.size() > LARGEST_FILE) {
            problem = path + " is larger than " + std::to_string(LARGEST_FILE) + " bytes; not used";
        }
    }
    ::close(descriptor);
    if (problem.empty()) {
        std::string line_problem;
        parse_settings(text, into, line_problem);
        if (!line_problem.empty()) {
            problem = path + ": " + line_problem;
        }
    }
}

bool write_settings(const std::string &path, const choices &values, std::string &problem) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!make_private_folder(folder, problem)) {
        return false;
    }
    struct stat status {};
    // lstat looks at a link itself, not at its target. If nothing is there yet, both checks are
    // skipped and the file is created.
    if (::lstat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            problem = path + " is a folder";
            return false;
        }
        // Replacing a file by renaming needs write permission on the folder only, so without this
        // test a file the user made read-only would be overwritten.
        if ((status.st_mode & S_IWUSR) == 0) {
            problem = path + " is read-only";
            return false;
        }
    }
    std::string error;
    // Mode 0600 lets only the owner read or write the file.
    if (!files::write_atomically(path, format_settings(values), error, 0600)) {
        problem = "cannot write " + error;
        return false;
    }
    return true;
}

} // namespace app
