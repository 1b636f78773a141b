// A key source that notes every key another source gives, with the time the
// game took it, so that the run can be kept as a match file.
#pragma once

#include "match.h"
#include "platform/key_source.h"

#include <vector>

namespace record {

class recorder final : public pc::key_source {
  public:
    explicit recorder(pc::key_source &typed) : typed_(typed) {}

    std::optional<int> poll(long now_ms) override {
        const std::optional<int> key = typed_.poll(now_ms);
        if (key) {
            keys_.push_back({now_ms, *key & 0xFF});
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
    std::vector<recorded_key> keys_;
};

} // namespace record
