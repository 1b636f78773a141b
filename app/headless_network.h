// The harness as a network client: the game played on a room's keys.
#pragma once

#include "computer/seats.h"
#include "harness/snapshots.h"
#include "netplay/network_options.h"
#include "record/match.h"

#include <string>

// Plays one game in the room; the keys of `script` are this side's to type
// (its share of them), and a computer player's of `seats` if it has any.
// `played`, if given, receives the match as this side's game took it.
// Returns why it ended early, empty if it did not.
std::string play_in_room(const netplay::network_options &network, const std::string &script,
                         const computer::seats &seats, harness::snapshot_series *snaps,
                         record::match *played = nullptr);
