// The web back end: the canvas shows the screen, key presses come from the
// page, the speaker is Web Audio, and every wait suspends the game (Asyncify)
// so the browser keeps running.
#pragma once

#include "platform/backend.h"

namespace pc {

class web_backend final : public backend {
  public:
    int next_key() override;
    void wait(int milliseconds) override;
    void tone(int hertz) override;
    long seconds_now() override;

  private:
    // Where the last wait was meant to end, so that short waits in a row keep
    // their total length even when the browser's timers fire late.
    double wait_deadline_ms_ = 0;
};

// Hands the screen to the canvas if it changed since the last time.
void present_if_changed();

// Silences the speaker, shows the last picture and tells the page the game is over.
void announce_game_over();

// Returns when the page asks for another game (its "Play again" control).
void await_new_game();

} // namespace pc
