// Keys as the game knows them. Printable characters come from text input, so
// every keyboard layout types what its keys show; ENTER, BACKSPACE, ESC and
// TAB come from the key itself, with the system's repeats. Arrows, function
// keys and modifiers have no code and never reach the game, nor does any key
// pressed with Ctrl, Alt or the system key (AltGr still types), as in the
// browser. Alt+Enter and F11 switch fullscreen, F12 mutes the speaker, F1
// shows the program's keys; F5,
// F6, F7, F10 and PrintScreen go to the front end as commands.
#include "keys.h"

#include "platform/pc.h"

#include <SDL.h>

#include <optional>

namespace pc::desktop {

namespace {

// The printable ASCII characters of a UTF-8 text; anything else is dropped
// whole, continuation bytes included, since the game's font has no other glyphs.
void printable_characters(const char *text, std::vector<int> &keys) {
    for (const char *at = text; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte >= 32 && byte <= 126) {
            keys.push_back(byte);
        }
    }
}

int control_key_code(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KEY_ENTER;
    case SDLK_BACKSPACE:
        return KEY_BACKSPACE;
    case SDLK_ESCAPE:
        return KEY_ESC;
    case SDLK_TAB:
        return KEY_TAB;
    default:
        return 0;
    }
}

std::optional<command_key> command_of(SDL_Keycode key) {
    switch (key) {
    case SDLK_F5:
        return command_key::f5;
    case SDLK_F6:
        return command_key::f6;
    case SDLK_F7:
        return command_key::f7;
    case SDLK_F10:
        return command_key::f10;
    case SDLK_PRINTSCREEN:
        return command_key::print_screen;
    default:
        return std::nullopt;
    }
}

void key_pressed(const SDL_KeyboardEvent &press, event_meaning &meaning, typing_state &typing) {
    const SDL_Keycode key = press.keysym.sym;
    const bool alt = (press.keysym.mod & KMOD_ALT) != 0;
    typing.shortcut = (press.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0 &&
                      (press.keysym.mod & KMOD_MODE) == 0;
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt) {
        meaning.toggle_fullscreen = press.repeat == 0;
    } else if (key == SDLK_F11) {
        meaning.toggle_fullscreen = press.repeat == 0;
    } else if (key == SDLK_F12) {
        meaning.toggle_mute = press.repeat == 0;
    } else if (key == SDLK_F1) {
        meaning.toggle_key_help = press.repeat == 0;
    } else if (const std::optional<command_key> command = command_of(key)) {
        if (press.repeat == 0) {
            meaning.commands.push_back(*command);
        }
    } else if (const int code = control_key_code(key); code != 0 && !typing.shortcut) {
        meaning.keys.push_back(code);
    }
}

void window_changed(const SDL_WindowEvent &change, event_meaning &meaning) {
    switch (change.event) {
    case SDL_WINDOWEVENT_CLOSE:
        meaning.close = true;
        break;
    case SDL_WINDOWEVENT_MOVED:
        meaning.moved = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        meaning.resized = true;
        meaning.repaint = true;
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        meaning.repaint = true;
        break;
    default:
        break;
    }
}

} // namespace

event_meaning interpret(const SDL_Event &event, typing_state &typing) {
    event_meaning meaning;
    switch (event.type) {
    case SDL_QUIT:
        meaning.close = true;
        break;
    case SDL_TEXTINPUT:
        if (!typing.shortcut) {
            printable_characters(event.text.text, meaning.keys);
        }
        break;
    case SDL_KEYDOWN:
        key_pressed(event.key, meaning, typing);
        break;
    case SDL_MOUSEMOTION:
        meaning.pointer_moved = true;
        break;
    case SDL_WINDOWEVENT:
        window_changed(event.window, meaning);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        meaning.repaint = true;
        break;
    default:
        break;
    }
    return meaning;
}

} // namespace pc::desktop
