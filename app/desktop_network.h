// The desktop game on the network: hosting (the sequencer in this process),
// joining or watching a room, with the room's codes in the window's title.
#pragma once

#include "app/desktop_options.h"
#include "platform/desktop/backend.h"

// Plays one network game in the window; the program's exit status.
int play_on_network(const desktop_options &options, pc::desktop::backend &window);
