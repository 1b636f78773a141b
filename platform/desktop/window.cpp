// The picture's way to the window: the framebuffer's palette indices become
// ARGB pixels of a streaming texture through a 16-entry table; the texture is
// copied, nearest neighbour, into the largest rectangle of 4:3 shape that fits
// the window's drawable area, at a whole multiple of 640 x 480 when one fits,
// centred on black. The renderer never waits for vertical sync, so a present
// costs the copy and nothing more.
#include "window.h"

#include "quiet_stderr.h"

#include <SDL.h>

#include <algorithm>

namespace pc {

namespace {

// The largest whole multiple of the screen that fits the usable display.
int opening_scale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return 1;
    }
    return std::max(1, std::min(usable.w / SCREEN_WIDTH, usable.h / SCREEN_HEIGHT));
}

// Where the picture goes in a drawable area of `width` x `height` pixels.
SDL_Rect picture_rect(int width, int height) {
    const int whole = std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
    int w = 0;
    int h = 0;
    if (whole >= 1) {
        w = whole * SCREEN_WIDTH;
        h = whole * SCREEN_HEIGHT;
    } else if (width * SCREEN_HEIGHT < height * SCREEN_WIDTH) {
        w = width;
        h = width * SCREEN_HEIGHT / SCREEN_WIDTH;
    } else {
        h = height;
        w = height * SCREEN_WIDTH / SCREEN_HEIGHT;
    }
    return SDL_Rect{(width - w) / 2, (height - h) / 2, w, h};
}

} // namespace

game_window::game_window() {
    for (std::size_t i = 0; i < argb_.size(); ++i) {
        argb_[i] = 0xFF000000u | PALETTE_RGB[i];
    }
    if (!open()) {
        error_ = SDL_GetError();
        if (error_.empty()) {
            error_ = "unknown reason";
        }
    }
}

game_window::~game_window() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool game_window::open() {
    int initialised = 0;
    {
        const quiet_stderr quiet;
        initialised = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (initialised != 0) {
        return false;
    }
    // SDL falls back to drivers that draw into memory when it finds no screen;
    // a player would see nothing, so they count only when asked for by name.
    const char *asked_for = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") &&
        (asked_for == nullptr || *asked_for == '\0')) {
        SDL_SetError("no screen to show it on (no X11 or Wayland display could be opened)");
        return false;
    }
    const int scale = opening_scale();
    window_ = SDL_CreateWindow("Skyhurlers", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        return false;
    }
    SDL_SetWindowMinimumSize(window_, SCREEN_WIDTH / 4, SCREEN_HEIGHT / 4);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 SCREEN_WIDTH, SCREEN_HEIGHT);
    return texture_ != nullptr;
}

void game_window::present(const framebuffer &picture) {
    void *pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            const std::uint8_t *from = picture.row(y);
            auto *to = reinterpret_cast<std::uint32_t *>(static_cast<std::uint8_t *>(pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * pitch);
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                to[x] = argb_[from[x] & 0x0F];
            }
        }
        SDL_UnlockTexture(texture_);
    }
    show_picture();
}

void game_window::refresh() { show_picture(); }

void game_window::show_picture() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect where = picture_rect(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &where);
    SDL_RenderPresent(renderer_);
}

void game_window::toggle_fullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    show_picture();
}

} // namespace pc
