// Pacing a playback on the page: the speed is read from the page's controls at
// every delay and at least every 50 ms of a wait, so a pause or a new speed
// shows at once.
#include "web_session.h"

#include "app/playback_pace.h"
#include "platform/web/match_bridge.h"

#include <algorithm>

namespace app {

namespace {

constexpr int SLICE_MS = 50;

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
    paced_wait(browser_, milliseconds, SLICE_MS, [this] {
        follow_page();
        return speed_ == pc::web::PLAYBACK_FASTEST ? AT_ONCE : speed_;
    });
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
