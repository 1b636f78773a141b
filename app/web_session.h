// The browser as the game sees it in one run: time() fixed to the match's
// clock value and, when a match plays, its pace from the page's playback
// controls (web/match.js): paused, 1/2x to 4x or as fast as it goes. The
// match's position and the game's delays follow the speed.
#pragma once

#include "platform/backend.h"
#include "record/playback.h"

namespace app {

class web_session final : public pc::backend {
  public:
    // `playing` is the match being played, or null for a game at the keyboard.
    web_session(pc::backend &browser, long clock_value, record::playback *playing)
        : browser_(browser), clock_value_(clock_value), playing_(playing) {}

    void present(const pc::framebuffer &screen, int first_row, int last_row) override {
        browser_.present(screen, first_row, last_row);
    }
    void wait(int milliseconds) override;
    void idle(long until_ms) override;
    void wake() override { browser_.wake(); }
    void tone(int hertz) override { browser_.tone(hertz); }
    long seconds_now() override { return clock_value_; }
    long clock_ms() override { return browser_.clock_ms(); }
    void waiting_for_key() override { browser_.waiting_for_key(); }

  private:
    // Takes the speed the page asks for now.
    void follow_page();

    pc::backend &browser_;
    long clock_value_;
    record::playback *playing_;
    double speed_ = 1;
};

} // namespace app
