// The harness's command line: options with their values, the escapes of
// --keys, and the combinations that make no sense.
#include "options.h"

#include "cli/option_table.h"
#include "platform/escapes.h"

#include <cerrno>
#include <cstdlib>

namespace harness {

namespace {

// parse_options resets the caller's options, builds a table of rows and lets cli::parse match the
// arguments against it. Each row holds a function that checks one value and writes it straight
// into the options through a reference, so the options must outlive the table. Absent options stay
// empty optionals, and that is what check_combinations tests afterwards to refuse pairs that
// conflict. The usage text comes from the same table, so a new row reaches both the parser and the
// help.
bool parse_time(const std::string &text, long &value) {
    // strtol itself would skip leading blanks and take a plus sign, so the first characters are
    // checked by hand: "5" and "-5" pass, while " 5", "+5" and "-" do not.
    const bool starts_well =
        !text.empty() && ((text[0] >= '0' && text[0] <= '9') ||
                          (text[0] == '-' && text.size() > 1 && text[1] >= '0' && text[1] <= '9'));
    if (!starts_well) {
        return false;
    }
    char *end = nullptr;
    // strtol sets errno when a number is out of range but does not clear it on success, so an old
    // error would otherwise count against a good number.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    // The end must be the terminator, so "12x" is refused. The value may have been written even
    // when this returns false.
    return errno == 0 && *end == '\0';
}

// Stores a non-empty value (or any value, for --keys) into `slot`.
cli::option text_option(const char *name, const char *value_name, const char *help,
                        std::optional<std::string> &slot, bool empty_allowed = false) {
    // The function keeps a reference to the slot and the bare name pointer, so both must live as
    // long as the row.
    return {name, value_name, help,
            [&slot, name, empty_allowed](const std::string &value, std::string &error) {
                if (value.empty() && !empty_allowed) {
                    error = std::string(name) + " needs a non-empty value";
                    return false;
                }
                slot = value;
                return true;
            }};
}

std::vector<cli::option> option_table(harness_options &options) {
    std::vector<cli::option> table = {
        cli::flag("--help", "print this help and end", options.help),
        cli::flag("--version", "print the game's version and end", options.version),
        {"--time", "T", "the value time() returns (default: the real clock)",
         [&options](const std::string &value, std::string &error) {
             // Parsed into a local first, so a bad value leaves time_value as it was.
             long seconds = 0;
             if (!parse_time(value, seconds)) {
                 error = "--time needs a whole number of seconds, not '" + value + "'";
                 return false;
             }
             options.time_value = seconds;
             return true;
         }},
        text_option("--keys", "TEXT",
                    "the keys in order; \\r ENTER, \\b BACKSPACE, \\e ESC,\n"
                    "\\t TAB, \\\\ a backslash, \\xHH any byte",
                    options.keys, true),
        text_option("--keys-file", "FILE", "the keys as raw bytes, one key a byte",
                    options.keys_file),
        text_option("--trace", "FILE", "write the trace of every call there (-: standard output)",
                    options.trace_path),
        text_option("--screenshot", "FILE", "a PNG of the screen as the run ends",
                    options.screenshot_path),
        text_option("--snap", "DIR", "DIR/0001.png, ... each time the game waits for a key",
                    options.snap_dir),
        {"--key-gap", "MS",
         "each key is typed MS ms of virtual time after the game\nstarts waiting for it (default "
         "0)",
         [&options](const std::string &value, std::string &error) {
             long gap = 0;
             if (!cli::whole_number("--key-gap", value, 0, MAX_KEY_GAP_MS, gap, error)) {
                 return false;
             }
             // A gap of 0 still fills the optional, so check_combinations treats "--key-gap 0" as
             // given.
             options.key_gap_ms = gap;
             return true;
         }},
        text_option("--gif", "FILE", "the run as an animated GIF, timed by the virtual clock",
                    options.gif_path),
        text_option("--record", "FILE", "keep the run as a match file: clock value, keys, times",
                    options.record_path),
        text_option("--match", "FILE",
                    "take the clock value and the keys from a match file, each\n"
                    "key typed at its recorded time",
                    options.match_path),
        text_option("--replay", "TRACE",
                    "draw the graphics and console calls of a trace instead\nof running the game",
                    options.replay_path),
    };
    for (cli::option &row : computer::seat_options(options.computer)) {
        table.push_back(std::move(row));
    }
    return table;
}

bool check_combinations(const harness_options &options, std::string &error) {
    if (options.keys && options.keys_file) {
        error = "--keys and --keys-file cannot be used together";
        return false;
    }
    if (options.match_path) {
        // The match holds every key, the computer's too.
        const char *from_the_match = options.time_value       ? "--time"
                                     : options.keys           ? "--keys"
                                     : options.keys_file      ? "--keys-file"
                                     : options.key_gap_ms     ? "--key-gap"
                                     : options.computer.any() ? "--computer"
                                                              : nullptr;
        // The chain above stops at the first option present, so the message names just one: with
        // both --time and --keys it is --time.
        if (from_the_match != nullptr) {
            error = std::string(from_the_match) + " cannot be used with --match";
            return false;
        }
    }
    if (options.replay_path) {
        // A replay draws from a trace and runs no game, so whatever feeds or follows a game is
        // refused; --trace and --screenshot still work. The match test comes earlier, so --match,
        // --replay and --time together are reported as a clash of --time with --match.
        const char *game_only = options.time_value       ? "--time"
                                : options.keys           ? "--keys"
                                : options.keys_file      ? "--keys-file"
                                : options.snap_dir       ? "--snap"
                                : options.computer.any() ? "--computer"
                                : options.match_path     ? "--match"
                                : options.record_path    ? "--record"
                                : options.gif_path       ? "--gif"
                                : options.key_gap_ms     ? "--key-gap"
                                                         : nullptr;
        if (game_only != nullptr) {
            error = std::string(game_only) + " cannot be used with --replay";
            return false;
        }
    }
    if (!computer::check_seats(options.computer, error)) {
        return false;
    }
    // Decoded only to refuse a bad escape while the command line is still being read. The result
    // is dropped and options.keys keeps the text as typed, so its user has to call decode_keys
    // again.
    if (options.keys) {
        std::string decoded;
        if (!decode_keys(*options.keys, decoded, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Plain characters are copied and escapes decoded in one pass. The output is cleared first, and
// after a failure it holds the keys decoded up to the bad escape.
bool decode_keys(std::string_view text, std::string &keys, std::string &error) {
    keys.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            keys += text[i];
            continue;
        }
        // A backslash as the last character has nothing after it to decode, so it is caught before
        // decode_escape is called.
        if (i + 1 == text.size()) {
            error = "--keys ends in a lone backslash";
            return false;
        }
        // The call moves i on from the backslash, which is why text[i] below is the letter after
        // it: \q is reported as the unknown escape \q. On success the loop's own step goes on to
        // the next character.
        if (!pc::decode_escape(text, i, pc::KEY_ESCAPES, keys)) {
            error = text[i] == 'x' ? "--keys: \\x needs two hex digits"
                                   : std::string("--keys: unknown escape \\") + text[i];
            return false;
        }
    }
    return true;
}

std::vector<cli::option> harness_option_table(harness_options &options,
                                              const std::vector<cli::option> &more) {
    std::vector<cli::option> table = option_table(options);
    table.insert(table.end(), more.begin(), more.end());
    return table;
}

bool parse_options(const std::vector<std::string> &arguments, harness_options &options,
                   std::string &error, const std::vector<cli::option> &more) {
    // Starting from fresh options keeps values of an earlier parse from leaking into this one.
    options = harness_options{};
    // The combinations are checked last and skipped for --help and --version, so --help together
    // with --keys and --keys-file still gives the help.
    return cli::parse(harness_option_table(options, more), arguments, options.help, error) &&
           (options.help || options.version || check_combinations(options, error));
}

std::string harness_usage(const std::vector<cli::option> &more) {
    // The rows need options to refer to, even though only their texts are wanted here. This object
    // must stay alive while the table is in use.
    harness_options unused;
    const std::vector<cli::option> table = harness_option_table(unused, more);
    return cli::usage(
        "usage: skyhurlers-headless [--time T] [--keys TEXT | --keys-file FILE]\n"
        "                           [--trace FILE] [--screenshot FILE.png] [--snap DIR]\n"
        "                           [--computer 1|2|both [--level LEVEL]]\n"
        "                           [--gif FILE.gif] [--record FILE.skym] [--key-gap MS]\n"
        "       skyhurlers-headless --match FILE.skym [--trace FILE] [--screenshot FILE.png]\n"
        "                           [--snap DIR] [--gif FILE.gif] [--record FILE.skym]\n"
        "       skyhurlers-headless --replay TRACE [--screenshot FILE.png] [--trace FILE]\n",
        "Runs the game with no window, no sound and a virtual clock.", table,
        "The run ends when the game returns or the keys run out; the status is then 0.\n"
        "A bad command line or an unusable file gives status 2.\n");
}

} // namespace harness
