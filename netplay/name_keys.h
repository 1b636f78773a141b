// A key source around the network's that tells the room's messages every key
// the game takes and the prompt it took it at, so they can call the players
// by the names typed at the game's name prompts. It changes no key.
#pragma once

#include "netplay/room_messages.h"
#include "platform/key_source.h"
#include "platform/prompt.h"

namespace netplay {

class name_keys final : public pc::key_source {
  public:
    name_keys(pc::key_source &inner, room_messages &messages)
        : inner_(inner), messages_(messages) {}

    std::optional<int> poll(long now_ms) override {
        const std::optional<int> key = inner_.poll(now_ms);
        if (key) {
            messages_.key_taken(pc::prompt_now(), *key);
        }
        return key;
    }
    bool ended() const override { return inner_.ended(); }
    void key_wait_begins(long now_ms) override { inner_.key_wait_begins(now_ms); }
    long next_due_ms() const override { return inner_.next_due_ms(); }
    void set_waker(std::function<void()> wake) override { inner_.set_waker(std::move(wake)); }

  private:
    pc::key_source &inner_;
    room_messages &messages_;
};

} // namespace netplay
