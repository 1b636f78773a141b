// The command lines of the programs: each program describes its options in
// one table, and the parsing and the --help text are made from it. A feature
// that needs an option adds a row.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli {

struct option {
    const char *name;       // "--scale"
    const char *value_name; // "N", or nullptr for an option that takes no value
    const char *help;       // what it does; '\n' starts a continuation line
    // Takes the value (empty for a flag); false with a one-line reason in `error`.
    std::function<bool(const std::string &value, std::string &error)> store;
    // How many more words the value takes ("--join HOST CODE": 1); they reach
    // `store` joined to the first by single spaces.
    int more_words = 0;
    // May be given more than once, each value stored in turn (--origin).
    bool repeatable = false;
};

// A row for an option that takes no value and sets `slot` when given.
option flag(const char *name, const char *help, bool &slot);

// Reads `arguments` (after the program's name) against `table`. `--help` and
// `-h` set `help` and stop. An unknown option, a stray argument, a missing
// value, an option given twice or a refused value: false with the reason.
bool parse(const std::vector<option> &table, const std::vector<std::string> &arguments, bool &help,
           std::string &error);

// The --help text: the synopsis, one line, the table's rows, the closing text.
std::string usage(const std::string &synopsis, const std::string &summary,
                  const std::vector<option> &table, const std::string &closing);

// A key of the program's own (not the game's) and what it does, for --help,
// the manual page and the window's list of keys alike.
struct key_row {
    const char *keys; // "Alt+Enter, F11"
    const char *what; // "switch between the window and fullscreen"
};

// The keys as --help and the window list them: one line each, aligned.
std::vector<std::string> key_lines(const std::vector<key_row> &keys);

// The manual page's entries (roff, one .TP each) for the table's options and
// for the keys: made from the same rows as --help, so they never differ.
std::string manual_options(const std::vector<option> &table);
std::string manual_keys(const std::vector<key_row> &keys);

// A whole number in [low, high] for `name`, or false with the reason.
bool whole_number(const std::string &name, const std::string &text, long low, long high,
                  long &value, std::string &error);

} // namespace cli
