// The computer player's two options.
#include "computer/seats.h"

namespace computer {

// Turns the values of two options into a seats record, each parser writing to it only after
// accepting its value, while check_seats judges the options together and so must run after both
// are parsed.
bool choose_players(const std::string &value, seats &choice, std::string &error) {
    if (value != "1" && value != "2" && value != "both") {
        error = "--computer takes 1, 2 or both, not '" + value + "'";
        return false;
    }
    // Relies on the check above: "1" gives true, false; "2" gives false, true; "both" passes both
    // tests.
    choice.plays[0] = value != "2";
    choice.plays[1] = value != "1";
    return true;
}

bool choose_level(const std::string &value, seats &choice, std::string &error) {
    const std::optional<level> named = level_named(value);
    if (!named) {
        error = "--level takes easy, normal or hard, not '" + value + "'";
        return false;
    }
    choice.skill = *named;
    // Tells a typed "normal" from the default, which skill alone cannot.
    choice.level_given = true;
    return true;
}

// The rows hold `choice` by reference, so it must outlive them.
std::vector<cli::option> seat_options(seats &choice) {
    return {
        {"--computer", "WHO", "the computer plays player 1, player 2 or both: 1, 2 or both",
         [&choice](const std::string &value, std::string &error) {
             return choose_players(value, choice, error);
         }},
        {"--level", "LEVEL", "how well the computer aims: easy, normal (the default) or hard",
         [&choice](const std::string &value, std::string &error) {
             return choose_level(value, choice, error);
         }},
    };
}

bool check_seats(const seats &choice, std::string &error) {
    if (choice.level_given && !choice.any()) {
        error = "--level needs --computer";
        return false;
    }
    return true;
}

} // namespace computer
