// What a window event means to the desktop back end: keys for the game, or
// one of the window's own commands.
#pragma once

#include <vector>

union SDL_Event;

namespace pc::desktop {

// Keys that neither the game nor the window uses, handed to the front end.
enum class command_key { f5, f6, f7, f10, print_screen };

struct event_meaning {
    std::vector<int> keys; // codes for the game, in the order typed
    bool close = false;    // the window was closed: the program ends
    bool repaint = false;  // the window was uncovered, resized or restored
    bool toggle_fullscreen = false;
    bool toggle_mute = false;
    std::vector<command_key> commands; // pressed, not repeated
};

event_meaning interpret(const SDL_Event &event);

} // namespace pc::desktop
