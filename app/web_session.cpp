// Pacing a playback on the page: the speed is read from the page's controls at
// every delay and at least every 50 ms of a wait, so a pause or a new speed
// shows at once.
#include "web_session.h"

#include "platform/web/match_bridge.h"

#include <algorithm>

namespace app {

namespace {

constexpr long SLICE_MS = 50;

} // namespace

void web_session::follow_page() {
    const double asked = pc::web::playback_speed_from_page();
    if (asked == speed_) {
        return;
    }
    speed_ = asked;
    const long now = browser_.clock_ms();
    if (speed_ == pc::web::PLAYBACK_FASTEST) {
        playing_->fastest(now);
    } else {
        playing_->set_speed(now, speed_);
    }
    wake();
}

void web_session::wait(int milliseconds) {
    if (playing_ == nullptr) {
        browser_.wait(milliseconds);
        return;
    }
    double left = milliseconds;
    do {
        follow_page();
        if (speed_ == pc::web::PLAYBACK_FASTEST) {
            browser_.wait(0);
            return;
        }
        if (speed_ == 0) {
            browser_.idle(browser_.clock_ms() + SLICE_MS);
            continue;
        }
        const double scaled = std::min(left / speed_, double{SLICE_MS});
        browser_.wait(static_cast<int>(scaled + 0.5));
        left -= scaled * speed_;
    } while (left > 0.5 || speed_ == 0);
}

void web_session::idle(long until_ms) {
    if (playing_ == nullptr) {
        browser_.idle(until_ms);
        return;
    }
    follow_page();
    const long slice_end = browser_.clock_ms() + SLICE_MS;
    browser_.idle(until_ms < 0 ? slice_end : std::min(until_ms, slice_end));
}

} // namespace app
