// The computer player as a source of keys: it wraps the person's source,
// answers its own prompts (its name, its speed and angle) by typing at a
// person's pace, and passes every other prompt on to the person. When it plays
// both sides it also answers the any-key waits that keep a match going; the
// title and the play-again question stay with the person.
#pragma once

#include "computer/seats.h"
#include "platform/key_source.h"

#include <optional>
#include <vector>

namespace computer {

class typist final : public pc::key_source {
  public:
    // `seed` is the clock value the game starts from.
    typist(pc::key_source &person, const seats &choice, long seed);

    std::optional<int> poll(long now_ms) override;
    bool ended() const override;
    void key_wait_begins(long now_ms) override;
    long next_due_ms() const override;
    void set_waker(std::function<void()> wake) override { person_.set_waker(std::move(wake)); }

  private:
    struct timed_key {
        long due_ms;
        int key;
    };

    bool answers_now() const;
    bool planned() const { return next_ < keys_.size(); }
    // Plans the answer once for each prompt: over the network its keys come
    // back some time after they were typed, while the prompt still waits.
    void plan_once(long now_ms);
    void plan(long now_ms);
    void type(long start_ms, int think_ms, const std::string &text);

    pc::key_source &person_;
    seats choice_;
    std::optional<aimer> aimers_[2];
    generator pace_;
    std::vector<timed_key> keys_; // the plan; keys_[next_] is due next
    std::size_t next_ = 0;
    int planned_for_ = -1;     // the serial of the prompt the plan answers
    std::optional<int> angle_; // decided with the speed, typed at the angle prompt
};

} // namespace computer
