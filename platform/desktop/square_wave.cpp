// The speaker's square wave, sample by sample.
#include "square_wave.h"

#include <algorithm>
#include <cmath>

namespace pc::desktop {

namespace {

// Full loudness, the same as the browser's speaker: a match plays at about
// -16 LUFS integrated (bench/loudness.py), as loud as sound meant for laptop
// and phone speakers, with the peaks at -12 dBFS.
constexpr float LEVEL = 0.24f;
constexpr double FADE_SECONDS = 0.002;     // fade in and out
constexpr double SPEAKER_CUTOFF_HZ = 3500; // the small speaker's treble roll-off
constexpr double PI = 3.14159265358979323846;

// The PolyBLEP correction for an edge at phase 0, `increment` wide on each side.
double edge_correction(double phase, double increment) {
    if (phase < increment) {
        const double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment) {
        const double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

square_wave::square_wave(int sample_rate)
    : sample_rate_(sample_rate > 0 ? sample_rate : 48000),
      gain_step_(static_cast<float>(1.0 / (FADE_SECONDS * sample_rate_))),
      low_pass_coefficient_(
          static_cast<float>(1.0 - std::exp(-2.0 * PI * SPEAKER_CUTOFF_HZ / sample_rate_))),
      level_(LEVEL) {}

void square_wave::set_volume(int percent) {
    level_ = LEVEL * static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
}

void square_wave::set_frequency(int hertz) {
    hertz_ = std::max(hertz, 0);
    if (hertz_ > 0) {
        // Above half the sample rate nothing can be played; such a tone sounds as silence.
        increment_ = std::min(hertz_ / sample_rate_, 0.5);
    }
}

float square_wave::next_sample() {
    const bool sounding = hertz_ > 0 && hertz_ < sample_rate_ / 2 && !muted_;
    gain_ = sounding ? std::min(gain_ + gain_step_, 1.0f) : std::max(gain_ - gain_step_, 0.0f);
    double wave = 0.0;
    if (gain_ > 0.0f) {
        wave = phase_ < 0.5 ? 1.0 : -1.0;
        wave += edge_correction(phase_, increment_);
        // Not fmod(phase_ + 0.5, 1): just below 0.5 the sum rounds to 1.0, and
        // the wrap to 0 would make the falling edge a rising one (a click).
        wave -= edge_correction(phase_ < 0.5 ? phase_ + 0.5 : phase_ - 0.5, increment_);
        phase_ += increment_;
        phase_ -= std::floor(phase_);
    } else {
        // Faded out: the next tone starts on a fresh period.
        phase_ = 0.0;
    }
    low_pass_state_ += low_pass_coefficient_ * (static_cast<float>(wave) * gain_ - low_pass_state_);
    if (std::fabs(low_pass_state_) < 1e-9f) {
        low_pass_state_ = 0.0f; // no denormals in the silence
    }
    return low_pass_state_ * level_;
}

} // namespace pc::desktop
