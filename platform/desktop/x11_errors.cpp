// A BadWindow or BadDrawable error means the window went away under the game:
// one close request is posted, as the window's close button would, and every
// later error about it is passed over while the game tidies up. A lost
// connection to the X server cannot be survived: the game ends at once with 0.
// The handlers go in before SDL opens the display: SDL keeps the handler it
// found, calls it from its own and puts it back as it closes the display.
#include "x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace pc::desktop {

namespace {

std::atomic<bool> window_gone{false};

constexpr int TIDYING_MS = 400;

int on_error(Display *, XErrorEvent *error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        if (!window_gone.exchange(true)) {
            SDL_Event close{};
            close.type = SDL_QUIT;
            SDL_PushEvent(&close);
        }
        return 0;
    }
    if (!window_gone) {
        std::fprintf(stderr, "skyhurlers: the X server refused a request (error %d)\n",
                     error->error_code);
    }
    return 0;
}

int on_connection_lost(Display *) { _exit(0); }

} // namespace

bool window_destroyed() { return window_gone; }

void end_quietly_when_window_destroyed() {
    XSetErrorHandler(&on_error);
    XSetIOErrorHandler(&on_connection_lost);
}

void destroy_window(SDL_Window *window) {
    if (window_gone) {
        // SDL may wait for the X server to answer about a window that is no
        // more; what is left to do after this is tidying, so it gets a
        // bounded time and the program then ends with 0 as it would.
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(TIDYING_MS));
            _exit(0);
        }).detach();
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display *display = nullptr;
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        display = info.info.x11.display;
    }
    SDL_DestroyWindow(window);
    if (display != nullptr) {
        XSync(display, False);
    }
}

} // namespace pc::desktop
