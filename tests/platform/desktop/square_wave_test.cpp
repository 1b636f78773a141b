// The speaker's loudness: 0.24 of full scale at full volume, as the browser's
// speaker, and the volume setting scaling it down to silence; never above it.
#include "platform/desktop/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

float peak_of_a_tone(int volume) {
    pc::desktop::square_wave wave(48000);
    wave.set_volume(volume);
    wave.set_frequency(440);
    float peak = 0.0f;
    for (int i = 0; i < 48000 / 10; ++i) {
        peak = std::max(peak, std::fabs(wave.next_sample()));
    }
    return peak;
}

TEST(SquareWave, TheVolumeScalesTheBrowsersLoudness) {
    struct volume_case {
        int volume;
        float peak;
    };
    for (const volume_case c : {volume_case{100, 0.24f}, volume_case{50, 0.12f},
                                volume_case{0, 0.0f}, volume_case{250, 0.24f}}) {
        EXPECT_NEAR(peak_of_a_tone(c.volume), c.peak, 0.008f) << "volume " << c.volume;
    }
}

// At 4000 Hz the phase, from a fresh start, lands a hair below half a period at
// sample 102, where a careless wrap turns one falling edge into a spike.
TEST(SquareWave, NoToneEverGoesAboveTheSpeakersLevel) {
    for (const int hertz : {50, 70, 80, 100, 140, 200, 250, 275, 320, 4000}) {
        pc::desktop::square_wave wave(48000);
        wave.set_frequency(hertz);
        float peak = 0.0f;
        for (int i = 0; i < 48000; ++i) {
            peak = std::max(peak, std::fabs(wave.next_sample()));
        }
        EXPECT_LE(peak, 0.2401f) << hertz << " Hz";
    }
}

} // namespace
