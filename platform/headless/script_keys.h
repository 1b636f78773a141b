// Keys from a script: the bytes given, one key a byte, in order; the source
// ends when they are used up.
#pragma once

#include "platform/key_source.h"

#include <cstddef>
#include <string>

namespace pc::headless {

class script_keys final : public key_source {
  public:
    explicit script_keys(std::string keys) : keys_(std::move(keys)) {}

    std::optional<int> poll(long) override {
        if (next_ == keys_.size()) {
            return std::nullopt;
        }
        return static_cast<unsigned char>(keys_[next_++]);
    }
    bool ended() const override { return next_ == keys_.size(); }

  private:
    std::string keys_;
    std::size_t next_ = 0;
};

} // namespace pc::headless
