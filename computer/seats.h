// Which players the computer plays and how well, as the command lines give it:
// --computer 1|2|both and --level easy|normal|hard, one row each in a
// program's option table.
#pragma once

#include "cli/option_table.h"
#include "computer/aimer.h"

#include <vector>

namespace computer {

struct seats {
    bool plays[2] = {false, false}; // player 1 (left), player 2 (right)
    level skill = level::normal;
    bool level_given = false;

    bool any() const { return plays[0] || plays[1]; }
    bool both() const { return plays[0] && plays[1]; }
};

// The two rows, storing into `choice`.
std::vector<cli::option> seat_options(seats &choice);

// What each row does with its value: false with the reason for a bad one.
bool choose_players(const std::string &value, seats &choice, std::string &error);
bool choose_level(const std::string &value, seats &choice, std::string &error);

// --level without --computer: false with the reason.
bool check_seats(const seats &choice, std::string &error);

} // namespace computer
