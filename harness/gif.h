// The run as an animated GIF: each picture the game shows, for as long as it
// shows it on the virtual clock, in the 16 colours, each frame only the
// rectangle that changed.
#pragma once

#include "platform/framebuffer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct GifFileType;

namespace harness {

// GIF delays count hundredths of a second, and browsers show a delay under
// two of them as ten: a picture shown for less is left out and the one after
// it starts in its place, so every frame but the last lasts at least this.
constexpr int GIF_SHORTEST_DELAY_CS = 2;

class gif_movie {
  public:
    gif_movie();
    ~gif_movie();
    gif_movie(const gif_movie &) = delete;
    gif_movie &operator=(const gif_movie &) = delete;

    // Starts the file on `file` (left open); false with the reason in `error`.
    bool start(std::FILE *file, std::string &error);
    // The screen as it is shown from `at_ms` on (times never go back).
    bool show(const pc::framebuffer &fb, long at_ms, std::string &error);
    // The last picture lasts until `end_ms`; writes the end of the file.
    bool finish(long end_ms, std::string &error);

  private:
    bool write_pending(long until_cs, std::string &error);
    bool put_frame(int left, int top, int width, int height, long delay_cs, std::string &error);

    GifFileType *gif_ = nullptr;
    std::vector<std::uint8_t> canvas_;  // what the frames written so far show
    std::vector<std::uint8_t> pending_; // the picture shown since pending_cs_
    long pending_cs_ = 0;
    bool has_pending_ = false;
};

} // namespace harness
