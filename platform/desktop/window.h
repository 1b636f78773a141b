// The game's window: opens it at a whole multiple of 640 x 480, shows the
// framebuffer in it and switches between windowed and fullscreen.
#pragma once

#include "platform/framebuffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace pc::desktop {

class game_window {
  public:
    // Opens the window; on failure `error()` says why and `is_open()` is false.
    game_window();
    ~game_window();
    game_window(const game_window &) = delete;
    game_window &operator=(const game_window &) = delete;

    bool is_open() const { return window_ != nullptr; }
    const std::string &error() const { return error_; }

    // Shows rows first_row..last_row of the framebuffer: of those, only the
    // ones that differ from what the window shows are converted, scaled and sent.
    void present(const framebuffer &picture, int first_row, int last_row);
    // Shows the last picture again, whole (the window was uncovered or resized).
    void refresh();
    void toggle_fullscreen();
    void set_title(const std::string &title);

  private:
    bool open();
    bool surface_ready();
    void draw_rows(const framebuffer &picture, int first, int last);
    void send(const std::vector<SDL_Rect> &rects);

    SDL_Window *window_ = nullptr;
    SDL_Surface *surface_ = nullptr; // the window's own, renewed when its size changes
    SDL_Surface *staging_ = nullptr; // for a window surface that is not 32-bit
    int surface_width_ = 0;
    int surface_height_ = 0;
    bool whole_ = true; // the next present sends the whole window
    framebuffer shown_; // what the window shows now
    std::array<std::uint32_t, 16> lookup_{};
    std::vector<std::uint32_t> converted_;            // one source row in the surface's pixels
    std::vector<int> source_column_;                  // for each window column of the picture
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0; // where the picture stands
    std::string error_;
};

} // namespace pc::desktop
