// One seeded match of two computers, played by the game itself on the
// headless machine: every computer decision (its keys, the time it took,
// the flight it foresaw), how each fall ended, and each fall's field as its
// first turn saw it.
#pragma once

#include "base/view.h"
#include "computer/aimer.h"

#include <string>
#include <vector>

namespace computer_bench {

struct match_settings {
    long clock_value = 0;
    int gravity = 10;
    int drag_units = 10;
    int windset = 2;
    int falls = 9;
    computer::level skill = computer::level::normal;
};

// A match per index in one of two sets of seeds: the tuning set, on which
// the levels were tuned, and the held-out set the figures are scored on;
// clock value and settings are drawn across every value the dialogue takes.
match_settings seeded_match(bool tuning, int index, computer::level skill);

struct turn_record {
    int fall = 0; // 1 for the match's first
    int side = 0;
    int own_shot = 0; // 1 for the side's first shot of the fall
    int speed = 0;
    int angle = 0;
    computer::flight_end foreseen; // the typed shot flown on the turn's field
    double decision_ms = 0.0;
};

enum class fall_ending { hit, own_goal, given_up, unended };

struct fall_record {
    int first_side = 0;
    gameview first_view; // the field of the fall's first turn
    int turns = 0;
    fall_ending ending = fall_ending::unended;
    int last_side = 0; // who fired the last shot or gave up
};

struct match_record {
    bool ended = false; // the match reached its end screen within the bound
    std::vector<fall_record> falls;
    std::vector<turn_record> turns;
};

// Turns after which a match counts as unending and is stopped.
constexpr int MATCH_TURN_BOUND = 4000;

match_record play_match(const match_settings &settings);

} // namespace computer_bench
