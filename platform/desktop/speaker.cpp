// The sound device and its clock. The device is opened at the rate and with
// the channels it offers, and the wave is made for what it gave; the buffer
// stays the small one asked for (SDL rebuffers if the device's differs). Tone
// changes wait in a small list until the audio thread renders the sample that
// matches their time: wall time maps to samples at the device's rate, placed a
// little more than one buffer ahead so that a change is never late. While the
// speaker is silent the mapping is set again, so a device whose clock drifts
// from the wall clock never builds up delay.
#include "speaker.h"

#include "quiet_stderr.h"
#include "stats.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace pc::desktop {

namespace {

constexpr int WANTED_RATE = 48000;
constexpr int WANTED_FRAMES = 384; // 8 ms at 48 kHz

// Opens the device, or returns 0 with SDL's reason kept in `why`.
SDL_AudioDeviceID open_device(const SDL_AudioSpec &wanted, SDL_AudioSpec &given, std::string &why) {
    const quiet_stderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return 0;
    }
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &given,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return device;
}

} // namespace

speaker::speaker(desktop_stats &stats, bool muted, int volume) : muted_(muted) {
    SDL_AudioSpec wanted{};
    wanted.freq = WANTED_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = WANTED_FRAMES;
    wanted.callback = &speaker::fill;
    wanted.userdata = this;
    SDL_AudioSpec given{};
    device_ = open_device(wanted, given, why_silent_);
    if (device_ == 0) {
        if (why_silent_.empty()) {
            why_silent_ = "no sound device could be opened";
        }
        std::fprintf(stderr, "skyhurlers: playing without sound: %s\n", why_silent_.c_str());
        return;
    }
    rate_ = given.freq;
    buffer_ms_ = given.samples * 1000 / std::max(rate_, 1);
    channels_ = std::max<int>(given.channels, 1);
    samples_per_tick_ =
        static_cast<double>(rate_) / static_cast<double>(SDL_GetPerformanceFrequency());
    voice_ = std::make_unique<square_wave>(rate_);
    voice_->set_volume(volume);
    pending_.reserve(64);
    due_.reserve(64);
    stats.audio_opened(rate_, channels_, given.samples);
    SDL_PauseAudioDevice(device_, 0);
}

speaker::~speaker() {
    if (device_ == 0) {
        return;
    }
    // Let a sounding tone fade out and leave the device before it closes.
    tone(0);
    const Uint32 give_up = SDL_GetTicks() + 100;
    bool faded = false;
    while (!faded && SDL_GetTicks() < give_up) {
        SDL_LockAudioDevice(device_);
        {
            const std::lock_guard<std::mutex> hold(lock_);
            faded = pending_.empty() && due_.empty() && voice_->idle();
        }
        SDL_UnlockAudioDevice(device_);
        if (!faded) {
            SDL_Delay(2);
        }
    }
    SDL_Delay(static_cast<Uint32>(2 * buffer_ms_ + 1));
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void speaker::tone(int hertz) {
    if (device_ == 0 || hertz == last_hertz_) {
        return;
    }
    last_hertz_ = hertz;
    const std::lock_guard<std::mutex> hold(lock_);
    pending_.push_back({SDL_GetPerformanceCounter(), hertz});
}

void speaker::fill(void *self, std::uint8_t *stream, int length) {
    auto &it = *static_cast<speaker *>(self);
    const int frames = length / static_cast<int>(sizeof(float)) / it.channels_;
    it.render(reinterpret_cast<float *>(stream), frames);
}

void speaker::place_clock(std::uint64_t now, int frames) {
    // Where "now" should fall: past the end of this buffer by a quarter buffer.
    const std::int64_t target = samples_made_ + frames + frames / 4;
    if (anchored_) {
        const auto elapsed = static_cast<double>(now - anchor_at_);
        const auto now_sample =
            anchor_sample_ + static_cast<std::int64_t>(elapsed * samples_per_tick_);
        const std::int64_t drift = now_sample - target;
        const bool quiet = voice_->idle() && due_.empty();
        const std::int64_t allowed = quiet ? frames / 4 : 50 * static_cast<std::int64_t>(frames);
        if (drift >= -allowed && drift <= allowed) {
            return;
        }
    }
    anchored_ = true;
    anchor_at_ = now;
    anchor_sample_ = target;
}

void speaker::render(float *samples, int frames) {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    {
        const std::lock_guard<std::mutex> hold(lock_);
        due_.insert(due_.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }
    place_clock(now, frames);
    voice_->set_muted(muted_);
    if (due_.empty() && voice_->idle()) {
        // Nothing to play: the speaker rests without a sample being worked out.
        std::fill(samples, samples + static_cast<std::ptrdiff_t>(frames) * channels_, 0.0f);
        samples_made_ += frames;
        return;
    }

    std::size_t next = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const std::int64_t sample = samples_made_ + frame;
        while (next < due_.size()) {
            const auto since =
                static_cast<double>(static_cast<std::int64_t>(due_[next].at - anchor_at_));
            const auto at_sample =
                anchor_sample_ + static_cast<std::int64_t>(since * samples_per_tick_);
            if (at_sample > sample) {
                break;
            }
            voice_->set_frequency(due_[next].hertz);
            ++next;
        }
        const float value = voice_->next_sample();
        for (int channel = 0; channel < channels_; ++channel) {
            *samples++ = value;
        }
    }
    due_.erase(due_.begin(), due_.begin() + static_cast<std::ptrdiff_t>(next));
    samples_made_ += frames;
}

} // namespace pc::desktop
