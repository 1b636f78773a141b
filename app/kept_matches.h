// The last matches played on the desktop, kept without being asked for in
// $XDG_STATE_HOME/skyhurlers/ (else ~/.local/state/skyhurlers/): a bounded
// number of files, named by when they were played, the oldest removed.
#pragma once

#include "record/match.h"

#include <string>

namespace app {

constexpr int KEPT_MATCHES = 10;

// The folder, or an empty string when neither variable names an absolute path.
std::string kept_matches_folder();

// Writes `played` there as match-YYYYMMDD-HHMMSS-NN.skym (atomically; NN the
// first number free in that second), then
// removes the oldest beyond KEPT_MATCHES. False with one line in `error`.
bool keep_match(const record::match &played, std::string &path, std::string &error);

} // namespace app
