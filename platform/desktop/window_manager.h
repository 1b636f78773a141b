// Whether a window manager looks after the game's window. Fullscreen is the
// window manager's to give; with none (a bare X server) SDL's request goes
// unanswered while SDL believes the window grew, so the window makes itself
// cover the display instead.
#pragma once

struct SDL_Window;

namespace pc::desktop {

// True unless the window is on an X display where no window manager runs.
bool window_manager_runs(SDL_Window *window);

} // namespace pc::desktop
