// The headless back end: a virtual clock that `delay` advances, tones recorded
// (when asked) instead of played, nothing to present on but an observer, and
// keys from whatever source it is given (a script, as a rule). It runs the
// game for the harness, the tests and the tools.
#pragma once

#include "platform/backend.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace pc::headless {

struct tone_event {
    long at_ms; // virtual time when the tone started
    int hertz;  // 0: silence
};

class backend final : public pc::backend {
  public:
    // `time_value` is what time() returns; absent: the real clock.
    backend(key_source &keys, std::optional<long> time_value = {});

    void present(const framebuffer &screen, int first_row, int last_row) override;
    void wait(int milliseconds) override;
    void idle(long until_ms) override;
    void wake() override;
    void tone(int hertz) override;
    long seconds_now() override;
    long clock_ms() override { return elapsed_ms_; }
    void waiting_for_key() override;

    // Called each time the game waits for a key, after presenting, before the key is taken.
    void on_key_wait(std::function<void()> callback) { key_wait_ = std::move(callback); }
    // Called with every present, at the virtual time it happens.
    void on_present(std::function<void(const framebuffer &, int, int, long)> callback) {
        presented_ = std::move(callback);
    }

    // Keeps every tone change from now on, for tests that check the sound;
    // off by default, so a long run does not grow.
    void record_tones() { recording_tones_ = true; }

    long elapsed_ms() const { return elapsed_ms_; }
    const std::vector<tone_event> &tones() const { return tones_; }

  private:
    std::optional<long> time_value_;
    std::function<void()> key_wait_;
    std::function<void(const framebuffer &, int, int, long)> presented_;
    bool recording_tones_ = false;
    long elapsed_ms_ = 0;
    std::vector<tone_event> tones_;
    std::mutex woken_lock_;
    std::condition_variable woken_signal_;
    bool woken_ = false;
};

} // namespace pc::headless
