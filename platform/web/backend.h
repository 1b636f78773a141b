// The web back end: the canvas shows the screen, key presses come from the
// page, the speaker is Web Audio, and every wait suspends the game (Asyncify)
// so the browser keeps running.
#pragma once

#include "platform/backend.h"

namespace pc::web {

// The page's key queue as a key source: keys typed on the page (or put there
// by the page's own controls) in the order they came.
class page_keys final : public key_source {
  public:
    std::optional<int> poll(long) override;
};

class backend final : public pc::backend {
  public:
    backend() { use_keys(page_keys_); }

    void present(const framebuffer &screen, int first_row, int last_row) override;
    void wait(int milliseconds) override;
    void idle(long until_ms) override;
    void tone(int hertz) override;
    long seconds_now() override;
    long clock_ms() override;
    void waiting_for_key() override;

  private:
    page_keys page_keys_;
    // Where the last wait was meant to end, so that short waits in a row keep
    // their total length even when the browser's timers fire late.
    double wait_deadline_ms_ = 0;
};

// Silences the speaker and tells the page the game is over.
void announce_game_over();

// Returns when the page asks for another game (its "Play again" control).
void await_new_game();

// Lets the browser handle what waits (input, timers, painting), then returns.
void give_browser_a_turn();

// Notes the clock value the game runs on, for the page's tests.
void tell_page_clock_value(long seconds);

} // namespace pc::web
