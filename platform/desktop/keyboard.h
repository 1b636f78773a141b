// The local keyboard as a key source: the window's key events queue codes in
// the order they were typed, and the game takes them from the front.
#pragma once

#include "platform/key_source.h"

#include <deque>

namespace pc::desktop {

class keyboard final : public key_source {
  public:
    void push(int code) { typed_.push_back(code & 0xFF); }

    std::optional<int> poll(long) override {
        if (typed_.empty()) {
            return std::nullopt;
        }
        const int code = typed_.front();
        typed_.pop_front();
        return code;
    }

  private:
    std::deque<int> typed_;
};

} // namespace pc::desktop
