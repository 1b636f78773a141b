// A match as the bytes of a .skym file, and back. The reader trusts nothing:
// every field is range-checked and the whole file is checked before anything
// is handed on, so a damaged file is never half played.
#pragma once

#include "match.h"

#include <string>
#include <string_view>

namespace record {

constexpr char MAGIC[] = {'S', 'K', 'Y', 'M'};
constexpr int FORMAT_VERSION = 1;

// The file's bytes. The match must be valid (see read_match); key gaps over
// MAX_KEY_GAP_MS are shortened to it.
std::string encode_match(const match &played);

// Reads a whole file. On any fault returns false with one line in `error`
// saying what is wrong and where, and leaves `played` empty.
bool decode_match(std::string_view bytes, match &played, std::string &error);

// The refusal for a match recorded on another version of the game, or an
// empty string when it plays here.
std::string version_refusal(const match &played);

} // namespace record
