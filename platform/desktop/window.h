// The game's window: opens it at a whole multiple of 640 x 480 (or as the
// player chose), shows the framebuffer in it and switches between windowed and
// fullscreen.
#pragma once

#include "choices.h"
#include "platform/framebuffer.h"
#include "sharp_scale.h"
#include "window_manager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
#include <SDL_rect.h>

namespace pc::desktop {

class game_window {
  public:
    // Opens the window as `wanted` says (size, place, fullscreen); on failure
    // `error()` says why and `is_open()` is false.
    explicit game_window(const choices &wanted = {});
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
    void set_fullscreen(bool fullscreen);
    bool fullscreen() const;
    // The icon the window system shows for it: `size` x `size` pixels, bytes
    // R, G, B, A each.
    void set_icon(const unsigned char *rgba, int size);
    // The title says "muted" while the speaker is.
    void show_muted(bool muted);
    // The title also says `note` after the name; an empty note is none.
    void show_note(const std::string &note);
    // Where the window stands on the desktop, and its whole multiple of the
    // picture in pixels (0 when it holds none).
    window_position position() const;
    int whole_multiple() const;
    // The title also says `room` after the name (network play: the room's
    // codes and who is there), before any note; an empty one is none.
    void show_room(const std::string &room);

  private:
    bool open(const choices &wanted);
    void size_to(const scale_choice &scale, const window_frame &frame);
    void place_on_usable_area(const window_position &place, const window_frame &frame);
    void centre_in_usable_area(const window_frame &frame);
    bool covers_screen() const;
    void cover_display(bool cover);
    bool surface_ready();
    void draw_rows(const framebuffer &picture, int first, int last);
    // The fill picture at a size that is no whole multiple; returns the
    // window rows it drew.
    SDL_Rect draw_sharp_rows(const framebuffer &picture, int first, int last);
    bool sharp_filtered() const;
    void send(const std::vector<SDL_Rect> &rects);

    SDL_Window *window_ = nullptr;
    SDL_Surface *surface_ = nullptr; // the window's own, renewed when its size changes
    SDL_Surface *staging_ = nullptr; // for a window surface that is not 32-bit
    int surface_width_ = 0;
    int surface_height_ = 0;
    bool whole_ = true;       // the next present sends the whole window
    bool fill_ = false;       // the picture fills the window at any size, not whole multiples
    bool keep_whole_ = false; // never fill a fullscreen or maximised window
    bool filling_ = false;    // fill_, or a window covering the screen that fills
    // Fullscreen made by the window itself when no window manager runs, and
    // its place and size as a window, to go back to.
    bool covering_display_ = false;
    int windowed_x_ = 0, windowed_y_ = 0, windowed_width_ = 0, windowed_height_ = 0;
    framebuffer shown_; // what the window shows now
    std::array<std::uint32_t, 16> lookup_{};
    std::vector<std::uint32_t> converted_;            // one source row in the surface's pixels
    std::vector<int> source_column_;                  // for each window column of the picture
    std::vector<sharp_tap> column_taps_, row_taps_;   // the fill filter's, for each window pixel
    std::vector<std::uint32_t> converted_next_;       // the second source row the filter blends
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0; // where the picture stands
    bool muted_ = false;
    std::string note_;
    std::string room_;
    std::string error_;
};

} // namespace pc::desktop
