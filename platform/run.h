// One run of the game on a back end: the whole start-and-stop sequence that
// every entry point shares.
#pragma once

#include "backend.h"

#include <functional>

namespace pc {

enum class run_end {
    returned, // the game's main routine returned
    quit      // pc::quit ended it: the keys ran out, or the window was closed
};

// Powers the machine on with `devices` installed, runs `game`, catches
// pc::quit, writes the trace's last line, silences the speaker, closes the
// files and uninstalls the back end. A game that returned has its last
// picture presented.
run_end run(backend &devices, const std::function<void()> &game);

} // namespace pc
