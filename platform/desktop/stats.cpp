// Appends the timing records to the file SKYHURLERS_STATS names, if any.
#include "stats.h"

#include <SDL.h>

#include <cstdlib>

namespace pc::desktop {

desktop_stats::desktop_stats()
    : epoch_(SDL_GetPerformanceCounter()),
      ticks_per_ms_(static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0) {
    const char *path = std::getenv("SKYHURLERS_STATS");
    // An empty variable counts as unset. If the file cannot be opened, file_ is null, and the
    // recording methods then do nothing.
    if (path != nullptr && *path != '\0') {
        file_ = std::fopen(path, "a");
    }
}

desktop_stats::~desktop_stats() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

double desktop_stats::now_ms() const {
    // Subtracted as integers first: the small difference converts to double without the rounding a
    // large raw counter could suffer.
    return static_cast<double>(SDL_GetPerformanceCounter() - epoch_) / ticks_per_ms_;
}

void desktop_stats::audio_opened(int rate, int channels, int frames) {
    if (file_ != nullptr) {
        std::fprintf(file_, "audio %d %d %d\n", rate, channels, frames);
        // Each record is flushed at once, so those written so far survive a program that ends
        // abruptly.
        std::fflush(file_);
    }
}

void desktop_stats::presented(double start_ms, double end_ms) {
    if (file_ == nullptr) {
        return;
    }
    if (!presented_before_) {
        presented_before_ = true;
        std::fprintf(file_, "first_present %.3f\n", end_ms);
    }
    // The second number is a duration here but an end time in waited(): 100 to 116.5 gives
    // "present 100.000 16.500" and "wait 100.000 116.500".
    std::fprintf(file_, "present %.3f %.3f\n", start_ms, end_ms - start_ms);
    std::fflush(file_);
}

void desktop_stats::waited(double start_ms, double end_ms) {
    if (file_ != nullptr) {
        std::fprintf(file_, "wait %.3f %.3f\n", start_ms, end_ms);
        std::fflush(file_);
    }
}

void desktop_stats::key_wait() {
    if (file_ != nullptr) {
        std::fprintf(file_, "key_wait %.3f\n", now_ms());
        std::fflush(file_);
    }
}

void desktop_stats::toned(int hertz) {
    if (file_ != nullptr) {
        std::fprintf(file_, "tone %.3f %d\n", now_ms(), hertz);
        std::fflush(file_);
    }
}

void desktop_stats::message_shown(const std::string &name, const std::vector<std::string> &lines) {
    if (file_ == nullptr) {
        return;
    }
    std::string joined;
    for (const std::string &line : lines) {
        // The separator depends on the text so far, not on the line's position, so empty lines at
        // the start leave no trace: "", "a", "b" becomes "a | b".
        joined += (joined.empty() ? "" : " | ") + line;
    }
    std::fprintf(file_, "message %.3f %s %s\n", now_ms(), name.c_str(), joined.c_str());
    std::fflush(file_);
}

void desktop_stats::message_gone(const std::string &name) {
    if (file_ != nullptr) {
        // Carries the same name as the "message" record, so the two can be paired to tell how long
        // it was shown.
        std::fprintf(file_, "message_gone %.3f %s\n", now_ms(), name.c_str());
        std::fflush(file_);
    }
}

} // namespace pc::desktop
