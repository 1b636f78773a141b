// When the X server says the game's window is gone (destroyed by another
// program, not closed by the player), the game ends as for a close: quietly,
// with status 0. Xlib's own handler would print the error and exit with 1.
#pragma once

struct SDL_Window;

namespace pc::desktop {

// Installs the handlers; call before SDL opens the display. On other video
// drivers they are never called.
void end_quietly_when_window_destroyed();

// The X server said the window is gone.
bool window_destroyed();

// Destroys the window and, on X, waits for the server's answer while those
// handlers still stand: SDL puts Xlib's own back as it closes the display.
void destroy_window(SDL_Window *window);

} // namespace pc::desktop
