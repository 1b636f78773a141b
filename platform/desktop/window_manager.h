// Whether a window manager looks after the game's window. Fullscreen is the
// window manager's to give; with none (a bare X server) SDL's request goes
// unanswered while SDL believes the window grew, so the window makes itself
// cover the display instead.
#pragma once

struct SDL_Window;

namespace pc::desktop {

// True unless the window is on an X display where no window manager runs.
bool window_manager_runs(SDL_Window *window);

// The frame a window manager draws around the window, in points.
struct window_frame {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The frame of a shown window: a window manager says it a moment after the
// window appears, so this waits for it up to `wait_ms`; none without one.
window_frame frame_of(SDL_Window *window, int wait_ms);

} // namespace pc::desktop
