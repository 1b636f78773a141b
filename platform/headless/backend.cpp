// A virtual clock, recorded tones, and idling for sources fed from elsewhere.
#include "backend.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace pc::headless {

namespace {

// How long one idle with no due time may sleep before the key source is asked
// again, so that a source that never wakes the back end cannot hang a run.
constexpr std::chrono::milliseconds LONGEST_IDLE{100};

} // namespace

backend::backend(key_source &keys, std::optional<long> time_value) : time_value_(time_value) {
    use_keys(keys);
}

void backend::present(const framebuffer &screen, int first_row, int last_row) {
    if (presented_) {
        presented_(screen, first_row, last_row, elapsed_ms_);
    }
}

void backend::wait(int milliseconds) {
    if (milliseconds > 0) {
        elapsed_ms_ += milliseconds;
    }
}

// A paced source's due time is reached at once on the virtual clock; a source
// fed from another thread is waited for in real time.
void backend::idle(long until_ms) {
    if (until_ms >= 0) {
        elapsed_ms_ = std::max(elapsed_ms_, until_ms);
        return;
    }
    std::unique_lock<std::mutex> hold(woken_lock_);
    woken_signal_.wait_for(hold, LONGEST_IDLE, [this] { return woken_; });
    woken_ = false;
}

void backend::wake() {
    {
        const std::lock_guard<std::mutex> hold(woken_lock_);
        woken_ = true;
    }
    woken_signal_.notify_one();
}

void backend::tone(int hertz) {
    if (!recording_tones_) {
        return;
    }
    if (tones_.empty() ? hertz != 0 : tones_.back().hertz != hertz) {
        tones_.push_back({elapsed_ms_, hertz});
    }
}

long backend::seconds_now() {
    return time_value_ ? *time_value_ : static_cast<long>(std::time(nullptr));
}

void backend::waiting_for_key() {
    if (key_wait_) {
        key_wait_();
    }
}

} // namespace pc::headless
