// The headless back end: keys from a script, a virtual clock, tones recorded
// (when asked) instead of played. It runs the game for the harness, the tests and the tools.
#pragma once

#include "platform/backend.h"
#include "platform/key_queue.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pc {

struct tone_event {
    long at_ms; // virtual time when the tone started
    int hertz;  // 0: silence
};

class headless_backend final : public backend {
  public:
    explicit headless_backend(const std::string &keys, std::optional<long> time_value = {});

    int next_key() override;
    void wait(int milliseconds) override;
    void tone(int hertz) override;
    long seconds_now() override;

    // Called each time the game waits for a key, before the key is taken.
    void on_key_wait(std::function<void()> callback) { key_wait_ = std::move(callback); }
    // Called each time the game waits for time, before the clock moves on.
    void on_time_wait(std::function<void()> callback) { time_wait_ = std::move(callback); }

    // Keeps every tone change from now on, for tests that check the sound;
    // off by default, so a long run does not grow.
    void record_tones() { recording_tones_ = true; }

    bool keys_ran_out() const { return keys_ran_out_; }
    long elapsed_ms() const { return elapsed_ms_; }
    const std::vector<tone_event> &tones() const { return tones_; }

  private:
    key_queue keys_;
    std::optional<long> time_value_;
    std::function<void()> key_wait_;
    std::function<void()> time_wait_;
    bool keys_ran_out_ = false;
    bool recording_tones_ = false;
    long elapsed_ms_ = 0;
    std::vector<tone_event> tones_;
};

enum class run_end { returned, keys_ran_out };

// Powers the machine on, runs `game` on `machine` until it returns or the keys
// run out, and writes the trace's last line if tracing is on.
run_end run_headless(const std::function<void()> &game, headless_backend &machine);

} // namespace pc
