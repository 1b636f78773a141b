// SIGINT and SIGTERM end the game as closing the window does. The signals are
// blocked in every thread and taken by one watcher thread, which notes the stop
// and wakes the event wait with an SDL_QUIT; the waits then throw pc::quit.
#pragma once

#include <atomic>
#include <csignal>
#include <thread>

namespace pc::desktop {

class stop_signals {
  public:
    // Must run before any other thread starts, so that all of them inherit the mask.
    stop_signals();
    ~stop_signals();
    stop_signals(const stop_signals &) = delete;
    stop_signals &operator=(const stop_signals &) = delete;

    bool requested() const { return requested_; }

  private:
    void watch();

    sigset_t stopping_{};
    std::atomic<bool> requested_{false};
    std::atomic<bool> closing_{false};
    std::thread watcher_;
};

} // namespace pc::desktop
