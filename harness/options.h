// The command line of skyhurlers-headless: what to run, with which keys and
// clock, and where its trace and pictures go.
#pragma once

#include "cli/option_table.h"
#include "computer/seats.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// The longest --key-gap, a minute: longer pauses make no sense in a script.
constexpr long MAX_KEY_GAP_MS = 60000;

struct harness_options {
    bool help = false;
    bool version = false;
    std::optional<long> time_value; // absent: the real clock
    std::optional<long> key_gap_ms; // virtual time before each scripted key is typed
    std::optional<std::string> keys;
    std::optional<std::string> keys_file;
    std::optional<std::string> trace_path; // "-": standard output
    std::optional<std::string> screenshot_path;
    std::optional<std::string> snap_dir;
    std::optional<std::string> replay_path;
    std::optional<std::string> match_path;  // keys and clock value from a match file
    std::optional<std::string> record_path; // the run kept as a match file
    std::optional<std::string> gif_path;
    computer::seats computer;
};

// Turns the --keys text into key codes: \r ENTER, \b BACKSPACE, \e ESC, \t TAB,
// \\ a backslash, \xHH any byte. Any other backslash sequence is an error.
bool decode_keys(std::string_view text, std::string &keys, std::string &error);

// Reads the arguments after the program name, against the harness's rows and
// `more` (a feature's own, such as network play's). On a bad command line
// returns false with a one-line reason in `error`.
bool parse_options(const std::vector<std::string> &arguments, harness_options &options,
                   std::string &error, const std::vector<cli::option> &more = {});

// The harness's rows of the command line, then those of `more`.
std::vector<cli::option> harness_option_table(harness_options &options,
                                              const std::vector<cli::option> &more = {});

// The text --help prints, with the rows of `more` after the harness's.
std::string harness_usage(const std::vector<cli::option> &more = {});

} // namespace harness
