// The picture's way to the window. The framebuffer's palette indices become the
// window surface's own pixels through a 16-entry table, scaled nearest
// neighbour into the largest rectangle of 4:3 shape that fits the window, at a
// whole multiple of 640 x 480 when one fits, centred on black. Only the rows
// that changed since the last present are converted and sent, so a flight frame
// costs a few rows, and nothing waits for vertical sync. On X11 the window
// surface is the server's shared memory: no OpenGL driver is loaded at all.
#include "window.h"

#include "platform/palette.h"
#include "quiet_stderr.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace pc::desktop {

namespace {

// The largest whole multiple of the screen that fits the usable display.
int opening_scale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return 1;
    }
    return std::max(1, std::min(usable.w / SCREEN_WIDTH, usable.h / SCREEN_HEIGHT));
}

// Where the picture goes in a window of `width` x `height` pixels.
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
    return SDL_Rect{(width - w) / 2, (height - h) / 2, std::max(w, 1), std::max(h, 1)};
}

bool same_row(const framebuffer &a, const framebuffer &b, int y) {
    return std::memcmp(a.row(y), b.row(y), SCREEN_WIDTH) == 0;
}

} // namespace

game_window::game_window() {
    if (!open()) {
        error_ = SDL_GetError();
        if (error_.empty()) {
            error_ = "unknown reason";
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
    }
}

game_window::~game_window() {
    if (staging_ != nullptr) {
        SDL_FreeSurface(staging_);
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
    if (driver == "x11") {
        // The X server's shared-memory surface is the fastest way there.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    const int scale = opening_scale();
    window_ = SDL_CreateWindow("Skyhurlers", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        return false;
    }
    SDL_SetWindowMinimumSize(window_, SCREEN_WIDTH / 4, SCREEN_HEIGHT / 4);
    return surface_ready();
}

// The window surface, got anew when the window's size changed; a new one is
// black and is then sent whole.
bool game_window::surface_ready() {
    SDL_Surface *surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return false;
    }
    if (surface == surface_ && surface->w == surface_width_ && surface->h == surface_height_) {
        return true;
    }
    surface_ = surface;
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    for (std::size_t i = 0; i < lookup_.size(); ++i) {
        const std::uint32_t rgb = PALETTE_RGB[i];
        lookup_[i] =
            SDL_MapRGB(surface->format, static_cast<std::uint8_t>(rgb >> 16),
                       static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb));
    }
    if (surface->format->BytesPerPixel != 4 && staging_ == nullptr) {
        staging_ = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_WIDTH, SCREEN_HEIGHT, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
        for (std::size_t i = 0; i < lookup_.size(); ++i) {
            lookup_[i] = 0xFF000000u | PALETTE_RGB[i];
        }
    }
    const SDL_Rect where = picture_rect(surface->w, surface->h);
    left_ = where.x;
    top_ = where.y;
    width_ = where.w;
    height_ = where.h;
    source_column_.resize(static_cast<std::size_t>(width_));
    for (int x = 0; x < width_; ++x) {
        source_column_[static_cast<std::size_t>(x)] = x * SCREEN_WIDTH / width_;
    }
    converted_.resize(SCREEN_WIDTH);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    whole_ = true;
    return true;
}

// Source rows first..last into the surface: each row converted once, then
// widened and repeated for every window row that shows it.
void game_window::draw_rows(const framebuffer &picture, int first, int last) {
    if (staging_ != nullptr) {
        for (int y = first; y <= last; ++y) {
            convert_palette(
                picture.row(y), SCREEN_WIDTH, lookup_,
                reinterpret_cast<std::uint32_t *>(static_cast<std::uint8_t *>(staging_->pixels) +
                                                  y * staging_->pitch));
        }
        SDL_Rect from{0, first, SCREEN_WIDTH, last - first + 1};
        SDL_Rect to{left_, top_ + first * height_ / SCREEN_HEIGHT, width_,
                    (last + 1) * height_ / SCREEN_HEIGHT - first * height_ / SCREEN_HEIGHT};
        SDL_BlitScaled(staging_, &from, surface_, &to);
        return;
    }
    auto *pixels = static_cast<std::uint8_t *>(surface_->pixels);
    const int pitch = surface_->pitch;
    // The window rows whose source row lies in first..last.
    const int from_row = (first * height_ + SCREEN_HEIGHT - 1) / SCREEN_HEIGHT;
    const int to_row = ((last + 1) * height_ - 1) / SCREEN_HEIGHT;
    int converted_row = -1;
    std::uint32_t *previous = nullptr;
    for (int row = from_row; row <= to_row && row < height_; ++row) {
        const int source = row * SCREEN_HEIGHT / height_;
        auto *out = reinterpret_cast<std::uint32_t *>(pixels + (top_ + row) * pitch) + left_;
        if (source == converted_row) {
            std::memcpy(out, previous, static_cast<std::size_t>(width_) * 4);
            continue;
        }
        convert_palette(picture.row(source), SCREEN_WIDTH, lookup_, converted_.data());
        if (width_ % SCREEN_WIDTH == 0) {
            const int scale = width_ / SCREEN_WIDTH;
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                std::fill_n(out + x * scale, scale, converted_[static_cast<std::size_t>(x)]);
            }
        } else {
            for (int x = 0; x < width_; ++x) {
                out[x] = converted_[static_cast<std::size_t>(source_column_[x])];
            }
        }
        converted_row = source;
        previous = out;
    }
}

void game_window::send(const std::vector<SDL_Rect> &rects) {
    if (whole_) {
        SDL_UpdateWindowSurface(window_);
    } else if (!rects.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
}

void game_window::present(const framebuffer &picture, int first_row, int last_row) {
    if (!surface_ready()) {
        whole_ = true; // what was missed now is sent with the next picture
        return;
    }
    if (whole_) {
        first_row = 0;
        last_row = SCREEN_HEIGHT - 1;
    }
    std::vector<SDL_Rect> rects;
    if (SDL_MUSTLOCK(surface_)) {
        SDL_LockSurface(surface_);
    }
    int y = std::max(first_row, 0);
    const int end = std::min(last_row + 1, SCREEN_HEIGHT);
    while (y < end) {
        if (!whole_ && same_row(picture, shown_, y)) {
            ++y;
            continue;
        }
        const int first = y;
        while (y < end && (whole_ || !same_row(picture, shown_, y))) {
            ++y;
        }
        draw_rows(picture, first, y - 1);
        if (&picture != &shown_) {
            std::memcpy(shown_.row(first), picture.row(first),
                        static_cast<std::size_t>(y - first) * SCREEN_WIDTH);
        }
        const int top = top_ + first * height_ / SCREEN_HEIGHT;
        const int bottom = top_ + y * height_ / SCREEN_HEIGHT;
        rects.push_back(SDL_Rect{left_, top, width_, bottom - top});
    }
    if (SDL_MUSTLOCK(surface_)) {
        SDL_UnlockSurface(surface_);
    }
    send(rects);
    whole_ = false;
}

void game_window::refresh() {
    whole_ = true;
    present(shown_, 0, SCREEN_HEIGHT - 1);
}

void game_window::set_title(const std::string &title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

void game_window::toggle_fullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    refresh();
}

} // namespace pc::desktop
