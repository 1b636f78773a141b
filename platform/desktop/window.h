// The game's window: opens it at a whole multiple of 640 x 480, shows the
// framebuffer in it and switches between windowed and fullscreen.
#pragma once

#include "platform/framebuffer.h"

#include <array>
#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pc {

class game_window {
  public:
    // Opens the window; on failure `error()` says why and `is_open()` is false.
    game_window();
    ~game_window();
    game_window(const game_window &) = delete;
    game_window &operator=(const game_window &) = delete;

    bool is_open() const { return texture_ != nullptr; }
    const std::string &error() const { return error_; }

    // Copies the framebuffer into the window and shows it.
    void present(const framebuffer &picture);
    // Shows the last picture again (the window was uncovered or resized).
    void refresh();
    void toggle_fullscreen();

  private:
    bool open();
    void show_picture();

    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    std::array<std::uint32_t, 16> argb_{};
    std::string error_;
};

} // namespace pc
