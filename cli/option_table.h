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
};

// Reads `arguments` (after the program's name) against `table`. `--help` and
// `-h` set `help` and stop. An unknown option, a stray argument, a missing
// value, an option given twice or a refused value: false with the reason.
bool parse(const std::vector<option> &table, const std::vector<std::string> &arguments, bool &help,
           std::string &error);

// The --help text: the synopsis, one line, the table's rows, the closing text.
std::string usage(const std::string &synopsis, const std::string &summary,
                  const std::vector<option> &table, const std::string &closing);

// A whole number in [low, high] for `name`, or false with the reason.
bool whole_number(const std::string &name, const std::string &text, long low, long high,
                  long &value, std::string &error);

} // namespace cli
