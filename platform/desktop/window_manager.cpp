// An X window manager says it runs by the _NET_SUPPORTING_WM_CHECK property
// on the root window (the window-manager hints every current one follows),
// and the size of its frame by _NET_FRAME_EXTENTS, which SDL reads.
#include "window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pc::desktop {

bool window_manager_runs(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display *display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char *value = nullptr;
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                       XA_WINDOW, &type, &format, &count, &left, &value);
    const bool runs = got == Success && type == XA_WINDOW && count == 1;
    if (value != nullptr) {
        XFree(value);
    }
    return runs;
}

window_frame frame_of(SDL_Window *window, int wait_ms) {
    window_frame frame;
    if (!window_manager_runs(window)) {
        return frame;
    }
    const Uint64 give_up = SDL_GetTicks64() + static_cast<Uint64>(wait_ms);
    for (;;) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom,
                                     &frame.right) == 0 &&
            (frame.top | frame.left | frame.bottom | frame.right) != 0) {
            return frame;
        }
        if (SDL_GetTicks64() >= give_up) {
            return window_frame{};
        }
        SDL_Delay(5);
    }
}

} // namespace pc::desktop
