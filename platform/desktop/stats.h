// Timing records for measuring the desktop back end. When the environment
// variable SKYHURLERS_STATS names a file, every wait, key wait and present is
// appended to it, one line each, in milliseconds since the program started:
//   audio RATE CHANNELS FRAMES    the sound device as it was opened
//   first_present AT              the first picture on the screen
//   present AT DURATION           every present
//   wait START END                every delay, as asked and as kept
//   key_wait AT                   the game starts waiting for a key
//   tone AT HERTZ                 the speaker changes (0: silence)
//   message AT NAME LINES         a message shown over the picture, its lines joined by " | "
//   message_gone AT NAME          a message dismissed (one whose time is over goes unsaid)
// It only observes: the game behaves the same with or without it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pc::desktop {

class desktop_stats {
  public:
    desktop_stats();
    ~desktop_stats();
    desktop_stats(const desktop_stats &) = delete;
    desktop_stats &operator=(const desktop_stats &) = delete;

    bool enabled() const { return file_ != nullptr; }
    // Milliseconds since the program started, from the performance counter.
    double now_ms() const;

    void audio_opened(int rate, int channels, int frames);
    void presented(double start_ms, double end_ms);
    void waited(double start_ms, double end_ms);
    void key_wait();
    void toned(int hertz);
    void message_shown(const std::string &name, const std::vector<std::string> &lines);
    void message_gone(const std::string &name);

  private:
    std::FILE *file_ = nullptr;
    std::uint64_t epoch_ = 0;
    double ticks_per_ms_ = 1.0;
    bool presented_before_ = false;
};

} // namespace pc::desktop
