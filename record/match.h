// Recorded matches: the clock value and every key of a run, with the time it
// was typed, as the small .skym file that keeps, replays and shares a match.
// This folder knows neither the game nor any back end; docs/recordings.md
// describes the file byte by byte.
#pragma once

#include "versions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace record {

// The version of the game's behaviour a match was played on. A match replays
// the same only on the same behaviour (the top CMakeLists.txt says when it is raised).
constexpr const char *GAME_VERSION = versions::GAME;

struct recorded_key {
    std::int64_t at_ms = 0; // milliseconds since power-on, never before the key ahead of it
    int code = 0;           // 0..255, as getch returns it
};

struct match {
    std::string game_version = GAME_VERSION;
    std::int64_t clock_value = 0; // what time() returns in the run
    std::vector<recorded_key> keys;
};

inline bool operator==(const recorded_key &a, const recorded_key &b) {
    return a.at_ms == b.at_ms && a.code == b.code;
}
inline bool operator==(const match &a, const match &b) {
    return a.game_version == b.game_version && a.clock_value == b.clock_value && a.keys == b.keys;
}

// The limits a reader holds every file to.
constexpr std::size_t MAX_FILE_BYTES = 1 << 20;
constexpr std::size_t MAX_KEYS = 500000;
constexpr std::size_t MAX_VERSION_LENGTH = 32;
// A pause longer than a day is kept as a day: the times only pace a playback.
constexpr std::int64_t MAX_KEY_GAP_MS = 24LL * 60 * 60 * 1000;

} // namespace record
