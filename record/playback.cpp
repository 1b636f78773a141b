// The playback's position: a straight line through the last change of speed.
#include "playback.h"

#include <cmath>

namespace record {

double playback::position_ms(long now_ms) const {
    return anchor_position_ + static_cast<double>(now_ms - anchor_now_ms_) * speed_;
}

std::optional<int> playback::poll(long now_ms) {
    if (next_ == keys_.size()) {
        return std::nullopt;
    }
    // The same test as next_due_ms, so that a key is there when it says.
    if (!racing_ && (speed_ <= 0 || now_ms < next_due_ms())) {
        return std::nullopt;
    }
    return keys_[next_++].code;
}

long playback::next_due_ms() const {
    if (next_ == keys_.size() || (!racing_ && speed_ <= 0)) {
        return -1;
    }
    if (racing_) {
        return anchor_now_ms_;
    }
    const double left = static_cast<double>(keys_[next_].at_ms) - anchor_position_;
    return anchor_now_ms_ + static_cast<long>(std::ceil(left / speed_));
}

void playback::set_speed(long now_ms, double speed) {
    // After a race the position is where the last key given was typed.
    anchor_position_ = !racing_    ? position_ms(now_ms)
                       : next_ > 0 ? static_cast<double>(keys_[next_ - 1].at_ms)
                                   : anchor_position_;
    anchor_now_ms_ = now_ms;
    speed_ = speed;
    racing_ = false;
}

void playback::fastest(long now_ms) {
    anchor_position_ = position_ms(now_ms);
    anchor_now_ms_ = now_ms;
    racing_ = true;
}

} // namespace record
