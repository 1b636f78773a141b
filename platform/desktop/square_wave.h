// The PC speaker's sound, made at the sound device's rate: a square wave whose
// edges are band-limited (PolyBLEP) so that no tone aliases, through a gentle
// low-pass as a small speaker, at a comfortable level. The phase runs on across
// tone changes and wraps, and the sound fades in and out over a couple of
// milliseconds, so nothing clicks.
#pragma once

namespace pc::desktop {

class square_wave {
  public:
    explicit square_wave(int sample_rate);

    // The tone to play from the next sample on; 0 is silence.
    void set_frequency(int hertz);
    void set_muted(bool muted) { muted_ = muted; }
    // Loudness in percent of the speaker's full level (0 .. 100).
    void set_volume(int percent);
    // No tone is on and the last one has faded out.
    bool idle() const { return hertz_ == 0 && gain_ == 0.0f; }

    float next_sample();

  private:
    double sample_rate_;
    int hertz_ = 0;
    double phase_ = 0.0;     // position in the period, 0 <= phase < 1
    double increment_ = 0.0; // phase advance per sample
    float gain_ = 0.0f;      // the fade, 0 .. 1
    float gain_step_;
    float low_pass_coefficient_;
    float low_pass_state_ = 0.0f;
    bool muted_ = false;
    float level_;
};

} // namespace pc::desktop
