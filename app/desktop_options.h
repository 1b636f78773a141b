// The desktop program's command line: one table of options, from which the
// parsing and the --help text are made. A feature adds its row here.
#pragma once

#include "cli/option_table.h"

#include <optional>
#include <string>
#include <vector>

struct desktop_options {
    bool help = false;
    std::optional<std::string> record_path; // keep the match there
    std::optional<std::string> play_path;   // play this match file instead of the keyboard
    int speed_index = 1;                    // the playback's first speed: 1/2x, 1x, 2x, 4x, max
};

// The rows of the command line, each storing into `options`.
std::vector<cli::option> desktop_option_table(desktop_options &options);

// Combinations that make no sense; false with the reason in `error`.
bool check_desktop_options(const desktop_options &options, std::string &error);

// The text --help prints.
std::string desktop_usage();
