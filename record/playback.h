// A recorded match as a key source: each key comes when the playback's own
// position reaches the time it was typed. The position runs with the back
// end's clock at a chosen speed, can stand still, or race ahead so that every
// key is there at once.
#pragma once

#include "match.h"
#include "platform/key_source.h"

#include <vector>

namespace record {

class playback final : public pc::key_source {
  public:
    explicit playback(std::vector<recorded_key> keys) : keys_(std::move(keys)) {}

    std::optional<int> poll(long now_ms) override;
    bool ended() const override { return next_ == keys_.size(); }
    long next_due_ms() const override;

    // From `now_ms` on the position runs `speed` times as fast as the clock
    // (1: as recorded); 0 stands it still; fastest() gives every key at once.
    void set_speed(long now_ms, double speed);
    void fastest(long now_ms);
    // Where the playback is, in the recorded match's milliseconds.
    double position_ms(long now_ms) const;

  private:
    std::vector<recorded_key> keys_;
    std::size_t next_ = 0;
    double speed_ = 1.0;
    bool racing_ = false;
    long anchor_now_ms_ = 0;     // the clock when the speed last changed
    double anchor_position_ = 0; // the position then
};

} // namespace record
