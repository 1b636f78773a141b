// The desktop back end: the game in an SDL2 window, with the keyboard and the
// PC speaker. It handles the window's events while the game waits; closing
// the window, SIGINT or SIGTERM make the wait throw pc::quit.
#pragma once

#include "keyboard.h"
#include "keys.h"
#include "platform/backend.h"
#include "stats.h"
#include "stop_signals.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

union SDL_Event;

namespace pc::desktop {

class game_window;
class speaker;

class backend final : public pc::backend {
  public:
    // Opens the window and the sound; `ready()` tells whether the window opened.
    backend();
    ~backend() override;
    backend(const backend &) = delete;
    backend &operator=(const backend &) = delete;

    bool ready() const;
    // Why the window could not be opened.
    const std::string &error() const { return error_; }
    // The keys typed in the window, whichever source the game reads.
    keyboard &local_keyboard() { return keyboard_; }
    // Called, during a wait, for each command key pressed.
    void on_command_key(std::function<void(command_key)> handler) {
        command_handler_ = std::move(handler);
    }
    // The window's title says `note` for `milliseconds`, then its name again.
    void show_note(const std::string &note, long milliseconds);

    void present(const framebuffer &screen, int first_row, int last_row) override;
    void wait(int milliseconds) override;
    void idle(long until_ms) override;
    void wake() override;
    void tone(int hertz) override;
    long seconds_now() override;
    long clock_ms() override;
    void waiting_for_key() override { stats_.key_wait(); }

  private:
    void handle(const SDL_Event &event);
    void handle_waiting_events();
    void stop_if_asked() const;
    void end_note_if_due();

    desktop_stats stats_;
    stop_signals signals_;
    std::unique_ptr<game_window> window_;
    std::unique_ptr<speaker> speaker_;
    keyboard keyboard_;
    std::uint32_t wake_event_ = 0;
    std::uint64_t started_ticks_ = 0;
    std::function<void(command_key)> command_handler_;
    long note_until_ms_ = -1; // when the title's note ends; -1: no note
    bool typed_ = false;      // a key came in since the current idle began
    bool closing_ = false;
    std::string error_;
};

} // namespace pc::desktop
