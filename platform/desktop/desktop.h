// The desktop back end: the game in an SDL2 window, with the keyboard and the
// PC speaker. Keys wait in order; every wait presents the picture first if it
// changed and handles the window's events while it sleeps; closing the window,
// SIGINT or SIGTERM make the wait throw pc::quit.
#pragma once

#include "platform/backend.h"
#include "platform/key_queue.h"
#include "stats.h"
#include "stop_signals.h"

#include <memory>
#include <string>

union SDL_Event;

namespace pc {

class game_window;
class speaker;

class desktop_backend final : public backend {
  public:
    // Opens the window and the sound; `ready()` tells whether the window opened.
    desktop_backend();
    ~desktop_backend() override;
    desktop_backend(const desktop_backend &) = delete;
    desktop_backend &operator=(const desktop_backend &) = delete;

    bool ready() const;
    // Why the window could not be opened.
    const std::string &error() const { return error_; }

    int next_key() override;
    void wait(int milliseconds) override;
    void tone(int hertz) override;
    long seconds_now() override;

  private:
    void handle(const SDL_Event &event);
    void handle_waiting_events();
    void stop_if_asked() const;
    void present_if_changed();
    void present();

    desktop_stats stats_;
    stop_signals signals_;
    std::unique_ptr<game_window> window_;
    std::unique_ptr<speaker> speaker_;
    key_queue keys_;
    bool closing_ = false;
    std::string error_;
};

} // namespace pc
