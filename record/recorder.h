// A key source that notes every key another source gives, with the time the
// game took it, so that the run can be kept as a match file.
#pragma once

#include "match.h"
#include "platform/key_source.h"

#include <functional>
#include <vector>

namespace record {

class recorder final : public pc::key_source {
  public:
    // `untimed`, if given, is asked after each key: true keeps it at time 0
    // (the keys a late joiner catches up with were typed before it was there).
    explicit recorder(pc::key_source &typed, std::function<bool()> untimed = nullptr)
        : typed_(typed), untimed_(std::move(untimed)) {}

    std::optional<int> poll(long now_ms) override {
        const std::optional<int> key = typed_.poll(now_ms);
        if (key) {
            keys_.push_back({untimed_ && untimed_() ? 0 : now_ms, *key & 0xFF});
        }
        return key;
    }
    bool ended() const override { return typed_.ended(); }
    void key_wait_begins(long now_ms) override { typed_.key_wait_begins(now_ms); }
    long next_due_ms() const override { return typed_.next_due_ms(); }
    void set_waker(std::function<void()> wake) override { typed_.set_waker(std::move(wake)); }

    const std::vector<recorded_key> &keys() const { return keys_; }

  private:
    pc::key_source &typed_;
    std::function<bool()> untimed_;
    std::vector<recorded_key> keys_;
};

} // namespace record
