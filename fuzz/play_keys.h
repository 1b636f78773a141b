// One whole game on the headless back end from a string of bytes: the first
// two bytes are the clock's value, every byte after them is a key.
#pragma once

#include "base/values.h"
#include "computer/seats.h"
#include "game/flight.h"
#include "platform/run.h"

#include <cstddef>
#include <cstdint>

// The longest the game may go between two key reads: a flight of the whole
// frame cap, plus half a minute for the firing, blast and victory sounds.
constexpr long LONGEST_WAIT_MS = long{FLIGHT_FRAME_LIMIT} * GAMESPEED + 30000;

// How much game time one input may play. Keys are cheap but a flight at the
// frame cap is not, so long inputs stop here, as if their keys had run out.
constexpr long PLAY_BUDGET_MS = 20L * 60 * 1000;

struct play_result {
    pc::run_end end = pc::run_end::returned;
    bool budget_spent = false; // stopped at PLAY_BUDGET_MS
    long longest_wait_ms = 0;  // the longest stretch of game time without a key read
};

// The clock's value that the first two bytes give (low byte first).
long time_value_of(const std::uint8_t *bytes, std::size_t count);

// How many answers at its speed prompts the computer gives in one input: its
// searches cost far more than keys do.
constexpr int COMPUTER_TURN_BUDGET = 40;

// Plays GameMain with these bytes on a machine reset to power-on, so that one
// run leaves nothing behind for the next; the computer plays the seats that
// `computer` names, as --computer does. Reads rules.txt from the current
// directory; traces only if the caller has turned tracing on.
play_result play_keys(const std::uint8_t *bytes, std::size_t count,
                      const computer::seats &computer = {});

// The computer's seats and level that one byte picks: 1, 2 or both, at each level.
computer::seats seats_of(std::uint8_t byte);

// A flight (or anything else) that went on past the frame cap without a key read.
inline bool outlasted_flight_cap(const play_result &result) {
    return result.longest_wait_ms > LONGEST_WAIT_MS;
}
