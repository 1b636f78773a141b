// The PC speaker on the sound device. Each tone change is stamped with the
// time of its call and played at the matching sample, so a tone lasts exactly
// as long as the game's waits kept it on, whatever the device's buffering.
#pragma once

#include "square_wave.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pc::desktop {

class desktop_stats;

class speaker {
  public:
    // Opens the sound device; without one the game plays silently, and one
    // line on standard error says so.
    speaker(desktop_stats &stats, bool muted, int volume);
    ~speaker();
    speaker(const speaker &) = delete;
    speaker &operator=(const speaker &) = delete;

    void tone(int hertz);
    void set_muted(bool muted) { muted_ = muted; }
    // Whether a sound device was opened; if not, why.
    bool plays() const { return device_ != 0; }
    const std::string &why_silent() const { return why_silent_; }

  private:
    struct tone_change {
        std::uint64_t at; // performance counter
        int hertz;
    };

    static void fill(void *self, std::uint8_t *stream, int length);
    void render(float *samples, int frames);
    void place_clock(std::uint64_t now, int frames);

    std::uint32_t device_ = 0;
    std::string why_silent_;
    int rate_ = 0;
    int channels_ = 1;
    int buffer_ms_ = 0;
    std::unique_ptr<square_wave> voice_;
    std::atomic<bool> muted_{false};
    int last_hertz_ = 0;

    std::mutex lock_;
    std::vector<tone_change> pending_; // guarded by lock_
    std::vector<tone_change> due_;     // the audio thread's own copy

    // The audio clock: sample number `anchor_sample_` sounds at counter `anchor_at_`.
    bool anchored_ = false;
    std::uint64_t anchor_at_ = 0;
    std::int64_t anchor_sample_ = 0;
    std::int64_t samples_made_ = 0;
    double samples_per_tick_ = 0.0;
};

} // namespace pc::desktop
