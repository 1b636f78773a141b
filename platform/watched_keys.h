// A key source around another that tells an onlooker every key it hands the
// game, changing none: the room's messages learn the players' names this way,
// the page's tests the keys taken.
#pragma once

#include "platform/key_source.h"

#include <functional>
#include <utility>

namespace pc {

class watched_keys : public key_source {
  public:
    watched_keys(key_source &inner, std::function<void(int)> taken)
        : inner_(inner), taken_(std::move(taken)) {}

    std::optional<int> poll(long now_ms) override {
        const std::optional<int> key = inner_.poll(now_ms);
        if (key) {
            taken_(*key);
        }
        return key;
    }
    bool ended() const override { return inner_.ended(); }
    void key_wait_begins(long now_ms) override { inner_.key_wait_begins(now_ms); }
    long next_due_ms() const override { return inner_.next_due_ms(); }
    void set_waker(std::function<void()> wake) override { inner_.set_waker(std::move(wake)); }

  private:
    key_source &inner_;
    std::function<void(int)> taken_;
};

} // namespace pc
