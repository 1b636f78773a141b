// The desktop program's command line: one table of options, from which the
// parsing and the --help text are made. A feature adds its row here.
#pragma once

#include "cli/option_table.h"

#include <string>
#include <vector>

struct desktop_options {
    bool help = false;
};

// The rows of the command line, each storing into `options`.
std::vector<cli::option> desktop_option_table(desktop_options &options);

// The text --help prints.
std::string desktop_usage();
