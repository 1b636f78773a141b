// The headless back end of a network client: the room's keys instead of a
// script, a virtual clock, the room's clock value. A scripted client types its
// share of a script, one key when the game waits for it, so that two of them
// play one whole script between them.
#pragma once

#include "netplay/network_keys.h"
#include "platform/backend.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace netplay {

struct typing_share {
    std::string script; // keys to type; empty: this side types nothing
    int turn = 0;       // types the script's keys at positions turn, turn + of, ...
    int of = 1;
    std::optional<std::size_t> stop_after; // ends when the game waits for this key
};

class network_backend final : public pc::backend {
  public:
    network_backend(network_keys &keys, typing_share share,
                    std::chrono::milliseconds idle_limit = std::chrono::seconds(60));

    int next_key() override;
    void wait(int milliseconds) override;
    void tone(int) override {}
    long seconds_now() override { return clock_value_; }

    // Called at each key wait once the log's first keys are caught up with.
    void on_live_key_wait(std::function<void()> callback) { live_wait_ = std::move(callback); }
    // Why the run ended early, one line; empty if the keys simply ended.
    const std::string &fault() const { return fault_; }
    long elapsed_ms() const { return elapsed_ms_; }

  private:
    network_keys &keys_;
    typing_share share_;
    std::chrono::milliseconds idle_limit_;
    long clock_value_;
    long typed_at_ = -1; // the last position this side typed
    long elapsed_ms_ = 0;
    std::function<void()> live_wait_;
    std::string fault_;
};

} // namespace netplay
