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
#include "window_manager.h"
#include "window_size.h"
#include "x11_errors.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace pc::desktop {

namespace {

// Physical pixels per point of the window (2 on a display at 200 %).
double pixels_per_point(SDL_Window *window) {
    int points = 0;
    int pixels = 0;
    SDL_GetWindowSize(window, &points, nullptr);
    SDL_GetWindowSizeInPixels(window, &pixels, nullptr);
    return points > 0 && pixels > 0 ? static_cast<double>(pixels) / points : 1.0;
}

// The usable area of the display the window is on, in points.
SDL_Rect usable_bounds(SDL_Window *window) {
    SDL_Rect usable{};
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        return SDL_Rect{};
    }
    return usable;
}

// What of that area the window's inside may take, in physical pixels: the
// area less the window manager's frame, so that the whole window stays on
// the screen.
display_area room_inside_frame(SDL_Window *window, const window_frame &frame) {
    const SDL_Rect usable = usable_bounds(window);
    if (usable.w <= 0 || usable.h <= 0) {
        return display_area{};
    }
    const double ratio = pixels_per_point(window);
    const int width = std::max(usable.w - frame.left - frame.right, 1);
    const int height = std::max(usable.h - frame.top - frame.bottom, 1);
    return display_area{static_cast<int>(width * ratio), static_cast<int>(height * ratio), ratio};
}

// A remembered place counts only while some display still shows its corner.
bool on_a_display(const window_position &place) {
    const SDL_Point corner{place.x, place.y};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
            return true;
        }
    }
    return false;
}

// Where the picture goes in a window of `width` x `height` pixels: the
// largest whole multiple that fits, or with `fill` the largest 4:3 picture.
SDL_Rect picture_rect(int width, int height, bool fill) {
    const int whole = fill ? 0 : std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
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

// How long a window manager may take to say how large its frame is.
constexpr int FRAME_WAIT_MS = 500;

bool same_row(const framebuffer &a, const framebuffer &b, int y) {
    return std::memcmp(a.row(y), b.row(y), SCREEN_WIDTH) == 0;
}

} // namespace

game_window::game_window(const choices &wanted) {
    if (!open(wanted)) {
        error_ = SDL_GetError();
        if (error_.empty()) {
            error_ = "unknown reason";
        }
        if (window_ != nullptr) {
            destroy_window(window_);
            window_ = nullptr;
        }
    }
}

game_window::~game_window() {
    if (staging_ != nullptr) {
        SDL_FreeSurface(staging_);
    }
    if (window_ != nullptr) {
        destroy_window(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool game_window::open(const choices &wanted) {
    end_quietly_when_window_destroyed();
    // The window's class on X (WM_CLASS), which docks match against the menu
    // entry's StartupWMClass, whatever the program file is called.
    SDL_SetHintWithPriority(SDL_HINT_APP_NAME, "skyhurlers", SDL_HINT_DEFAULT);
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
    fill_ = wanted.scale.how == scale_choice::fill;
    keep_whole_ = wanted.keep_whole;
    const bool placed = wanted.position && on_a_display(*wanted.position);
    // Hidden until it has its size: the display's pixels per point are known
    // only once a window stands on it.
    window_ = SDL_CreateWindow("Skyhurlers", placed ? wanted.position->x : SDL_WINDOWPOS_CENTERED,
                               placed ? wanted.position->y : SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH,
                               SCREEN_HEIGHT,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        return false;
    }
    size_to(wanted.scale, window_frame{});
    show_muted(wanted.muted);
    SDL_ShowWindow(window_);
    // A window manager places a new window's frame, not its inside, where it
    // was asked to be, and says how large the frame is only once the window
    // shows: the window is sized and placed again from it.
    const window_frame frame = frame_of(window_, FRAME_WAIT_MS);
    size_to(wanted.scale, frame);
    if (placed) {
        place_on_usable_area(*wanted.position, frame);
    } else {
        centre_in_usable_area(frame);
    }
    if (wanted.fullscreen) {
        set_fullscreen(true);
    }
    return surface_ready();
}

void game_window::size_to(const scale_choice &scale, const window_frame &frame) {
    const window_plan plan = plan_window(room_inside_frame(window_, frame), scale);
    SDL_SetWindowMinimumSize(window_, plan.min_width, plan.min_height);
    SDL_SetWindowSize(window_, plan.width, plan.height);
}

// The window's inside at `place`, moved as far as needed to bring its frame
// whole onto the usable area (the window has grown since, or a panel moved).
void game_window::place_on_usable_area(const window_position &place, const window_frame &frame) {
    const SDL_Rect usable = usable_bounds(window_);
    int x = place.x;
    int y = place.y;
    if (usable.w > 0 && usable.h > 0) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        x = std::max(std::min(x, usable.x + usable.w - width - frame.right), usable.x + frame.left);
        y = std::max(std::min(y, usable.y + usable.h - height - frame.bottom),
                     usable.y + frame.top);
    }
    SDL_SetWindowPosition(window_, x, y);
}

// The frame, with the window inside it, in the middle of the usable area.
void game_window::centre_in_usable_area(const window_frame &frame) {
    const SDL_Rect usable = usable_bounds(window_);
    if (usable.w <= 0 || usable.h <= 0) {
        return;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const int outer_width = width + frame.left + frame.right;
    const int outer_height = height + frame.top + frame.bottom;
    SDL_SetWindowPosition(window_,
                          usable.x + std::max((usable.w - outer_width) / 2, 0) + frame.left,
                          usable.y + std::max((usable.h - outer_height) / 2, 0) + frame.top);
}

// The window surface, got anew when the window's size changed; a new one is
// black and is then sent whole.
bool game_window::surface_ready() {
    SDL_Surface *surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return false;
    }
    const bool filling =
        fill_ || (!keep_whole_ && covers_screen() && whole_multiple_wastes(surface->w, surface->h));
    if (surface == surface_ && surface->w == surface_width_ && surface->h == surface_height_ &&
        filling == filling_) {
        return true;
    }
    filling_ = filling;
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
    const SDL_Rect where = picture_rect(surface->w, surface->h, filling_);
    left_ = where.x;
    top_ = where.y;
    width_ = where.w;
    height_ = where.h;
    source_column_.resize(static_cast<std::size_t>(width_));
    for (int x = 0; x < width_; ++x) {
        source_column_[static_cast<std::size_t>(x)] = x * SCREEN_WIDTH / width_;
    }
    converted_.resize(SCREEN_WIDTH);
    converted_next_.resize(SCREEN_WIDTH);
    column_taps_ = sharp_taps(SCREEN_WIDTH, width_);
    row_taps_ = sharp_taps(SCREEN_HEIGHT, height_);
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

bool game_window::covers_screen() const {
    return fullscreen() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool game_window::sharp_filtered() const {
    return filling_ && staging_ == nullptr &&
           (width_ % SCREEN_WIDTH != 0 || height_ % SCREEN_HEIGHT != 0);
}

// Every window row that shows source rows first..last, alone or blended with
// a neighbour, made anew from both of its source rows.
SDL_Rect game_window::draw_sharp_rows(const framebuffer &picture, int first, int last) {
    auto *pixels = static_cast<std::uint8_t *>(surface_->pixels);
    const int pitch = surface_->pitch;
    int from_row = height_;
    int to_row = -1;
    int converted_row = -1;
    int converted_next_row = -1;
    for (int row = 0; row < height_; ++row) {
        const sharp_tap &down = row_taps_[static_cast<std::size_t>(row)];
        if (down.second < first || down.first > last) {
            continue;
        }
        from_row = std::min(from_row, row);
        to_row = row;
        if (down.first != converted_row) {
            convert_palette(picture.row(down.first), SCREEN_WIDTH, lookup_, converted_.data());
            converted_row = down.first;
        }
        if (down.weight != 0 && down.second != converted_next_row) {
            convert_palette(picture.row(down.second), SCREEN_WIDTH, lookup_,
                            converted_next_.data());
            converted_next_row = down.second;
        }
        auto *out = reinterpret_cast<std::uint32_t *>(pixels + (top_ + row) * pitch) + left_;
        for (int x = 0; x < width_; ++x) {
            const sharp_tap &across = column_taps_[static_cast<std::size_t>(x)];
            const auto a = static_cast<std::size_t>(across.first);
            const auto b = static_cast<std::size_t>(across.second);
            std::uint32_t colour = blend(converted_[a], converted_[b], across.weight);
            if (down.weight != 0) {
                colour = blend(colour, blend(converted_next_[a], converted_next_[b], across.weight),
                               down.weight);
            }
            out[x] = colour;
        }
    }
    return SDL_Rect{left_, top_ + from_row, width_, std::max(to_row - from_row + 1, 0)};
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
    // Scaled down, a window row stands for several of the picture's, so a
    // change in any of them is drawn by drawing everything anew.
    if (height_ < SCREEN_HEIGHT || width_ < SCREEN_WIDTH) {
        whole_ = true;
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
        if (sharp_filtered()) {
            rects.push_back(draw_sharp_rows(picture, first, y - 1));
        } else {
            draw_rows(picture, first, y - 1);
            const int top = top_ + first * height_ / SCREEN_HEIGHT;
            const int bottom = top_ + y * height_ / SCREEN_HEIGHT;
            rects.push_back(SDL_Rect{left_, top, width_, bottom - top});
        }
        if (&picture != &shown_) {
            std::memcpy(shown_.row(first), picture.row(first),
                        static_cast<std::size_t>(y - first) * SCREEN_WIDTH);
        }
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

bool game_window::fullscreen() const {
    return covering_display_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void game_window::set_fullscreen(bool fullscreen) {
    if (covering_display_ || !window_manager_runs(window_)) {
        cover_display(fullscreen);
    } else {
        SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    refresh();
}

// Fullscreen without a window manager: the window moves to the display's
// corner and takes its size, and goes back to its place afterwards.
void game_window::cover_display(bool cover) {
    if (cover == covering_display_) {
        return;
    }
    if (cover) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) {
            return;
        }
        SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
        SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else {
        SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
        SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
    }
    covering_display_ = cover;
}

void game_window::set_icon(const unsigned char *rgba, int size) {
    SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char *>(rgba), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
}

void game_window::show_muted(bool muted) {
    muted_ = muted;
    show_note(note_);
}

void game_window::show_note(const std::string &note) {
    note_ = note;
    const std::string title = std::string(muted_ ? "Skyhurlers (muted)" : "Skyhurlers") +
                              (room_.empty() ? "" : " - " + room_) +
                              (note_.empty() ? "" : " - " + note_);
    SDL_SetWindowTitle(window_, title.c_str());
}

window_position game_window::position() const {
    window_position place;
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    return place;
}

int game_window::whole_multiple() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    return std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
}

void game_window::show_room(const std::string &room) {
    room_ = room;
    if (window_ != nullptr) {
        show_note(note_);
    }
}

} // namespace pc::desktop
