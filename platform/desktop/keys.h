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
    bool toggle_key_help = false; // F1: the program's own keys over the picture
    bool pointer_moved = false;
    bool moved = false;                // the player moved the window
    bool resized = false;              // the window's size changed
    std::vector<command_key> commands; // pressed, not repeated
};

// What the keyboard held at the last key press: the text that key types
// comes in an event of its own, which carries no modifiers.
struct typing_state {
    bool shortcut = false; // Ctrl, Alt or the system key, not AltGr
};

event_meaning interpret(const SDL_Event &event, typing_state &typing);

} // namespace pc::desktop
