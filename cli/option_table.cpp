// Parsing a command line against a table of options, and its help text.
#include "option_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

namespace cli {

namespace {

// Reads command lines against a table of option rows, and renders the same rows as help text and
// as roff for a manual page. Parsing finds a row by its exact name, gathers the words of its value
// and hands them to the row's store function, which keeps or refuses them. Key rows are rendered
// in the same two ways, but take no part in parsing. No state is kept between calls.
constexpr std::size_t HELP_COLUMN = 21;

// The result points into table, so it is valid only while the table lives unchanged. Of two rows
// with the same name the first wins.
const option *find(const std::vector<option> &table, const std::string &name) {
    for (const option &row : table) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

// The row holds a reference to slot, which therefore has to outlive it. Nothing here sets slot to
// false, so the caller gives it its starting value.
option flag(const char *name, const char *help, bool &slot) {
    return {name, nullptr, help, [&slot](const std::string &, std::string &) {
                slot = true;
                return true;
            }};
}

// Options are stored as they are met: after an error or --help, the values stored from earlier
// arguments stay, and later arguments go unchecked.
bool parse(const std::vector<option> &table, const std::vector<std::string> &arguments, bool &help,
           std::string &error) {
    help = false;
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &name = arguments[i];
        if (name == "--help" || name == "-h") {
            help = true;
            return true;
        }
        const option *row = find(table, name);
        if (row == nullptr) {
            error =
                (name.size() > 1 && name[0] == '-' ? "unknown option " : "unexpected argument ") +
                name;
            return false;
        }
        if (!given.insert(name).second && !row->repeatable) {
            error = name + " given twice";
            return false;
        }
        std::string value;
        if (row->value_name != nullptr) {
            const std::size_t words = 1 + static_cast<std::size_t>(row->more_words);
            // Counts the words left after the name. Since i is a valid index, the unsigned
            // subtraction cannot wrap: with 5 arguments and i = 3 one word is left, too few for an
            // option that takes two.
            if (arguments.size() - 1 - i < words) {
                error = name + (words > 1 ? " needs " + std::string(row->value_name)
                                          : std::string(" needs a value"));
                return false;
            }
            // Taken as it stands, even with a leading hyphen, so a negative number can be a value.
            value = arguments[++i];
            for (std::size_t more = 1; more < words; ++more) {
                value += " " + arguments[++i];
            }
        }
        if (!row->store(value, error)) {
            return false;
        }
    }
    return true;
}

std::string usage(const std::string &synopsis, const std::string &summary,
                  const std::vector<option> &table, const std::string &closing) {
    std::string text = synopsis + "\n" + summary + "\n";
    for (const option &row : table) {
        std::string left = std::string("  ") + row.name;
        if (row.value_name != nullptr) {
            left += std::string(" ") + row.value_name;
        }
        // Pads to the help column: "  --scale N" has 11 characters and gets 10 spaces. The inner
        // min keeps the subtraction from wrapping, and a left part of 21 or more still gets one
        // space.
        left += std::string(std::max<std::size_t>(HELP_COLUMN - std::min(left.size(), HELP_COLUMN),
                                                  left.size() >= HELP_COLUMN ? 1 : 0),
                            ' ');
        text += left;
        for (const char *c = row.help; *c != '\0'; ++c) {
            text += *c;
            if (*c == '\n') {
                text += std::string(HELP_COLUMN, ' ');
            }
        }
        text += '\n';
    }
    return text + closing;
}

std::vector<std::string> key_lines(const std::vector<key_row> &keys) {
    std::size_t widest = 0;
    for (const key_row &row : keys) {
        widest = std::max(widest, std::string(row.keys).size());
    }
    std::vector<std::string> lines;
    for (const key_row &row : keys) {
        const std::string name = row.keys;
        // The widest name is followed by two spaces; with a widest of 6, a name of 3 gets 5.
        lines.push_back(name + std::string(widest + 2 - name.size(), ' ') + row.what);
    }
    return lines;
}

namespace {

// Text as roff shows it literally: backslashes and hyphens escaped, no line
// taken for a request, a help text's line breaks as spaces.
std::string roff_text(const std::string &text) {
    std::string out;
    // Only the first character can open a line, because line breaks in the text come out as
    // spaces.
    bool line_start = true;
    for (const char c : text) {
        if (line_start && (c == '.' || c == '\'')) {
            out += "\\&";
        }
        line_start = false;
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else if (c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string manual_options(const std::vector<option> &table) {
    std::string page;
    for (const option &row : table) {
        page += ".TP\n";
        if (row.value_name != nullptr) {
            // .BI sets its arguments in bold and italic by turns. The quotes keep the leading
            // space and a value name of several words in one argument.
            page += ".BI " + roff_text(row.name) + " \" " + roff_text(row.value_name) + "\"\n";
        } else {
            page += ".B " + roff_text(row.name) + "\n";
        }
        page += roff_text(row.help) + ".\n";
    }
    return page;
}

std::string manual_keys(const std::vector<key_row> &keys) {
    std::string page;
    for (const key_row &row : keys) {
        page += ".TP\n.B " + roff_text(row.keys) + "\n" + roff_text(row.what) + ".\n";
    }
    return page;
}

bool whole_number(const std::string &name, const std::string &text, long low, long high,
                  long &value, std::string &error) {
    // Stricter than strtol, which would also take leading blanks, a plus sign or trailing text. A
    // lone hyphen passes the digit search and needs its own test.
    const bool digits_only =
        !text.empty() &&
        text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos &&
        text != "-";
    char *end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an older error
    // would otherwise refuse a good number.
    errno = 0;
    const long parsed = digits_only ? std::strtol(text.c_str(), &end, 10) : 0;
    if (!digits_only || errno != 0 || parsed < low || parsed > high) {
        error = name + " needs a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not '" + text + "'";
        return false;
    }
    value = parsed;
    return true;
}

} // namespace cli
