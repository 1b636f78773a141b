// The desktop game on the network: hosting (the sequencer in this process),
// joining or watching a room, with the room's codes in the window's title.
#pragma once

#include "app/desktop_options.h"
#include "platform/desktop/backend.h"
#include "record/match.h"

#include <functional>

// Plays one network game in the window and hands `keep` the match as this
// side's game took it (the keys after the seat rule, at this side's times);
// the program's exit status.
int play_on_network(const desktop_options &options, pc::desktop::backend &window,
                    const std::function<void(const record::match &)> &keep);
