// The desktop window as the game sees it during one session: the window's
// back end with the clock value fixed for the match file, and, when a match
// file plays, its pace: F5 pauses, F6 and F7 step the speed through 1/2x, 1x,
// 2x, 4x and as fast as possible, ESC stops. The game's delays follow the
// speed; racing, the window is repainted at most every 20 ms.
#pragma once

#include "platform/backend.h"
#include "platform/desktop/backend.h"
#include "record/playback.h"

namespace app {

class desktop_session final : public pc::backend {
  public:
    // `playing` is the match being played, or null for a game at the keyboard.
    // `speed_index` is the first speed, an index into PLAYBACK_SPEEDS.
    desktop_session(pc::desktop::backend &window, long clock_value, record::playback *playing,
                    int speed_index = 1);

    void present(const pc::framebuffer &screen, int first_row, int last_row) override;
    void wait(int milliseconds) override;
    void idle(long until_ms) override;
    void wake() override { window_.wake(); }
    void tone(int hertz) override { window_.tone(hertz); }
    long seconds_now() override { return clock_value_; }
    long clock_ms() override { return window_.clock_ms(); }
    void waiting_for_key() override { window_.waiting_for_key(); }

    // F5, F6 and F7 while a match plays: pause, slower, faster through the
    // speeds of app/playback_speeds.h.
    void pace_key(pc::desktop::command_key key);
    // Shows what racing held back.
    void flush();
    // ESC was pressed during the playback.
    bool stopped() const { return stopped_; }
    // Watches for ESC: throws pc::quit when it was pressed.
    void stop_on_escape();

  private:
    void apply_speed();

    pc::desktop::backend &window_;
    long clock_value_;
    record::playback *playing_;
    int speed_index_ = 1; // into PLAYBACK_SPEEDS
    bool paused_ = false;
    bool stopped_ = false;
    int held_first_ = -1, held_last_ = -1; // rows racing has not shown yet
    long shown_at_ms_ = 0;
};

} // namespace app
