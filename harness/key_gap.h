// Scripted keys typed at a person's pace: each key comes a fixed stretch of
// the virtual clock after the game starts waiting for it.
#pragma once

#include "platform/key_source.h"

namespace harness {

class key_gap final : public pc::key_source {
  public:
    key_gap(pc::key_source &script, long gap_ms) : script_(script), gap_ms_(gap_ms) {}

    std::optional<int> poll(long now_ms) override {
        return now_ms < due_ms_ ? std::nullopt : script_.poll(now_ms);
    }
    bool ended() const override { return script_.ended(); }
    void key_wait_begins(long now_ms) override {
        due_ms_ = now_ms + gap_ms_;
        script_.key_wait_begins(now_ms);
    }
    long next_due_ms() const override { return due_ms_; }

  private:
    pc::key_source &script_;
    long gap_ms_;
    long due_ms_ = 0;
};

} // namespace harness
