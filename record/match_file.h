// Match files on disk: read only from a plain file of at most MAX_FILE_BYTES,
// written whole or not at all (a temporary file renamed over the name).
#pragma once

#include "match.h"

#include <string>

namespace record {

// Reads and checks `path`. On any fault returns false with one line in `error`
// that starts with the path.
bool load_match(const std::string &path, match &played, std::string &error);

// Writes `played` to `path` atomically. False with one line in `error` if not.
bool save_match(const std::string &path, const match &played, std::string &error);

} // namespace record
