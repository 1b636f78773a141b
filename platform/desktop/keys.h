// What a window event means to the desktop back end: keys for the game, or
// one of the window's own commands.
#pragma once

#include <vector>

union SDL_Event;

namespace pc::desktop {

struct event_meaning {
    std::vector<int> keys; // codes for the game, in the order typed
    bool close = false;    // the window was closed: the program ends
    bool repaint = false;  // the window was uncovered, resized or restored
    bool toggle_fullscreen = false;
    bool toggle_mute = false;
};

event_meaning interpret(const SDL_Event &event);

} // namespace pc::desktop
