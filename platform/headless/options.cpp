// The harness's command line: options with their values, the escapes of
// --keys, and the combinations that make no sense.
#include "options.h"
#include "hex_digit.h"

#include <cerrno>
#include <cstdlib>

namespace pc {

namespace {

// Turns the argument list into a harness_options value, or into false and a single error message.
// parse_options walks the arguments as names followed by values, asks value_slot which string
// member a name fills, and reads the two numeric options itself through parse_time. The finished
// set goes to check_combinations, which runs decode_keys on the --keys text only to reject bad
// escapes; the options keep that text still escaped. Parsing stops at the first error, and the
// options then hold whatever was read before it.
bool parse_time(const std::string &text, long &value) {
    // strtol would skip leading blanks and take a plus sign, so the first characters are checked
    // here: "-5" passes, while " 5", "+5", "-" and the empty string do not.
    const bool starts_well =
        !text.empty() && ((text[0] >= '0' && text[0] <= '9') ||
                          (text[0] == '-' && text.size() > 1 && text[1] >= '0' && text[1] <= '9'));
    if (!starts_well) {
        return false;
    }
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale error would make
    // a good number fail.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    // The end pointer must have reached the terminator: "12x" stops at the x and is refused,
    // though value already holds 12.
    return errno == 0 && *end == '\0';
}

// Which member a value-taking option fills.
std::optional<std::string> *value_slot(const std::string &name, harness_options &options) {
    if (name == "--keys") {
        return &options.keys;
    }
    if (name == "--keys-file") {
        return &options.keys_file;
    }
    if (name == "--trace") {
        return &options.trace_path;
    }
    if (name == "--screenshot") {
        return &options.screenshot_path;
    }
    if (name == "--snap") {
        return &options.snap_dir;
    }
    if (name == "--replay") {
        return &options.replay_path;
    }
    if (name == "--match") {
        return &options.match_path;
    }
    if (name == "--record") {
        return &options.record_path;
    }
    if (name == "--gif") {
        return &options.gif_path;
    }
    // Names with numeric values, --time and --key-gap, also end here, so the caller must rule them
    // out before it calls a name unknown.
    return nullptr;
}

// Runs once all arguments are read, so the order in which options were typed does not matter.
bool check_combinations(const harness_options &options, std::string &error) {
    if (options.keys && options.keys_file) {
        error = "--keys and --keys-file cannot be used together";
        return false;
    }
    if (options.match_path) {
        // Only the first conflict in this chain is named: with both --keys and --key-gap present,
        // the message mentions --keys.
        const char *from_the_match = options.time_value   ? "--time"
                                     : options.keys       ? "--keys"
                                     : options.keys_file  ? "--keys-file"
                                     : options.key_gap_ms ? "--key-gap"
                                                          : nullptr;
        if (from_the_match != nullptr) {
            error = std::string(from_the_match) + " cannot be used with --match";
            return false;
        }
    }
    if (options.replay_path) {
        // A replay leaves room for --trace and --screenshot alone; every other option that takes a
        // value is listed here.
        const char *game_only = options.time_value    ? "--time"
                                : options.keys        ? "--keys"
                                : options.keys_file   ? "--keys-file"
                                : options.snap_dir    ? "--snap"
                                : options.match_path  ? "--match"
                                : options.record_path ? "--record"
                                : options.gif_path    ? "--gif"
                                : options.key_gap_ms  ? "--key-gap"
                                                      : nullptr;
        if (game_only != nullptr) {
            error = std::string(game_only) + " cannot be used with --replay";
            return false;
        }
    }
    if (options.keys) {
        std::string decoded;
        if (!decode_keys(*options.keys, decoded, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

// On failure, keys holds what was decoded before the bad escape. Since keys is cleared first, text
// must not be a view into it.
bool decode_keys(std::string_view text, std::string &keys, std::string &error) {
    keys.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            keys += text[i];
            continue;
        }
        if (i + 1 == text.size()) {
            error = "--keys ends in a lone backslash";
            return false;
        }
        const char escape = text[++i];
        switch (escape) {
        case 'r':
            keys += '\r';
            break;
        case 'b':
            keys += '\b';
            break;
        case 'e':
            keys += '\x1b';
            break;
        case 't':
            keys += '\t';
            break;
        case '\\':
            keys += '\\';
            break;
        case 'x': {
            // Each digit's position is checked before it is read; a digit past the end counts as
            // -1, so a cut-off escape gets the same error as a wrong digit.
            const int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                error = "--keys: \\x needs two hex digits";
                return false;
            }
            // For \x1b the digits are 1 and 11, giving 27. The index stands on the x, so adding 2
            // puts it on the last digit and the loop's own step moves past it.
            keys += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            error = std::string("--keys: unknown escape \\") + escape;
            return false;
        }
    }
    return true;
}

bool parse_options(const std::vector<std::string> &arguments, harness_options &options,
                   std::string &error) {
    // Starting from defaults keeps values of an earlier call from being reported as given twice.
    options = harness_options{};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &name = arguments[i];
        // Help ends parsing at once: later arguments are not read and combinations are not
        // checked, but an error before it still wins. After an option that takes a value, --help
        // is just that value.
        if (name == "--help" || name == "-h") {
            options.help = true;
            return true;
        }
        std::optional<std::string> *slot = value_slot(name, options);
        if (slot == nullptr && name != "--time" && name != "--key-gap") {
            // A lone dash or an empty string counts as an unexpected argument, not as an option.
            error =
                (name.size() > 1 && name[0] == '-' ? "unknown option " : "unexpected argument ") +
                name;
            return false;
        }
        if (i + 1 == arguments.size()) {
            error = name + " needs a value";
            return false;
        }
        // The value is taken whatever it looks like, so "--time -5" and "--trace -" work.
        const std::string &value = arguments[++i];
        if (name == "--time") {
            long seconds = 0;
            if (options.time_value) {
                error = "--time given twice";
                return false;
            }
            if (!parse_time(value, seconds)) {
                error = "--time needs a whole number of seconds, not '" + value + "'";
                return false;
            }
            options.time_value = seconds;
            continue;
        }
        if (name == "--key-gap") {
            long gap = 0;
            if (options.key_gap_ms) {
                error = "--key-gap given twice";
                return false;
            }
            // parse_time lets negative numbers through, so the range is enforced here, with both
            // ends allowed.
            if (!parse_time(value, gap) || gap < 0 || gap > MAX_KEY_GAP_MS) {
                error = "--key-gap needs milliseconds from 0 to " + std::to_string(MAX_KEY_GAP_MS) +
                        ", not '" + value + "'";
                return false;
            }
            // A gap of 0 still counts as given, so it conflicts with --match and --replay too.
            options.key_gap_ms = gap;
            continue;
        }
        if (slot->has_value()) {
            error = name + " given twice";
            return false;
        }
        // An empty --keys is accepted and means no keys; it still fills the slot, so a second
        // --keys is refused.
        if (value.empty() && name != "--keys") {
            error = name + " needs a non-empty value";
            return false;
        }
        *slot = value;
    }
    return check_combinations(options, error);
}

const char *harness_usage() {
    return "usage: skyhurlers-headless [--time T] [--keys TEXT | --keys-file FILE]\n"
           "                           [--trace FILE] [--screenshot FILE.png] [--snap DIR]\n"
           "                           [--gif FILE.gif] [--record FILE.skym] [--key-gap MS]\n"
           "       skyhurlers-headless --match FILE.skym [--trace FILE] [--screenshot FILE.png]\n"
           "                           [--snap DIR] [--gif FILE.gif] [--record FILE.skym]\n"
           "       skyhurlers-headless --replay TRACE [--screenshot FILE.png] [--trace FILE]\n"
           "\n"
           "Runs the game with no window, no sound and a virtual clock.\n"
           "  --time T           the value time() returns (default: the real clock)\n"
           "  --keys TEXT        the keys in order; \\r ENTER, \\b BACKSPACE, \\e ESC,\n"
           "                     \\t TAB, \\\\ a backslash, \\xHH any byte\n"
           "  --keys-file FILE   the keys as raw bytes, one key a byte\n"
           "  --key-gap MS       each key is typed MS ms of virtual time after the game\n"
           "                     starts waiting for it (default 0)\n"
           "  --trace FILE       write the trace of every call there (-: standard output)\n"
           "  --screenshot FILE  a PNG of the screen as the run ends\n"
           "  --snap DIR         DIR/0001.png, ... each time the game waits for a key\n"
           "  --gif FILE         the run as an animated GIF, timed by the virtual clock\n"
           "  --record FILE      keep the run as a match file: clock value, keys, times\n"
           "  --match FILE       take the clock value and the keys from a match file, each\n"
           "                     key typed at its recorded time\n"
           "  --replay TRACE     draw the graphics and console calls of a trace instead\n"
           "                     of running the game\n"
           "The run ends when the game returns or the keys run out; the status is then 0.\n"
           "A bad command line or an unusable file gives status 2.\n";
}

} // namespace pc
