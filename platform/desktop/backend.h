// The desktop back end: the game in an SDL2 window, with the keyboard and the
// PC speaker. It handles the window's events while the game waits; closing
// the window, SIGINT or SIGTERM make the wait throw pc::quit. It opens as the
// player's choices say and tells when the player changes them.
#pragma once

#include "choices.h"
#include "keyboard.h"
#include "keys.h"
#include "overlay.h"
#include "platform/backend.h"
#include "stats.h"
#include "stop_signals.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace pc::desktop {

class game_window;
class speaker;

class backend final : public pc::backend {
  public:
    // Opens the window and the sound; `ready()` tells whether the window opened.
    explicit backend(const choices &wanted = {});
    ~backend() override;
    backend(const backend &) = delete;
    backend &operator=(const backend &) = delete;

    bool ready() const;
    // Why the window could not be opened.
    const std::string &error() const { return error_; }
    // The keys typed in the window, whichever source the game reads.
    keyboard &local_keyboard() { return keyboard_; }
    // The icon the window system shows for the window (see game_window).
    void set_window_icon(const unsigned char *rgba, int size);
    // Called with the choices after the player changed them: at once for
    // fullscreen and mute, at the next key wait (or the end) for the window's
    // place and size, which change many times while the player drags.
    void on_choices_changed(std::function<void(const choices &)> changed) {
        changed_ = std::move(changed);
    }
    // Called, during a wait, for each command key pressed.
    void on_command_key(std::function<void(command_key)> handler) {
        command_handler_ = std::move(handler);
    }
    // The window's title says `note` for `milliseconds`, then its name again.
    void show_note(const std::string &note, long milliseconds);
    // Shows `lines` over the picture for `milliseconds` (UNTIL_DISMISSED: until
    // dismissed), outside the game's framebuffer and trace; a message shown
    // under the same name is replaced.
    void show_message(const std::string &name, std::vector<std::string> lines, long milliseconds);
    void dismiss_message(const std::string &name);
    // The lines F1 shows over the picture: the program's own keys, as the
    // front end describes them.
    void set_key_help(std::vector<std::string> lines) { key_help_ = std::move(lines); }
    // The window's title also says `room`, as long as it is set (network play
    // puts the room's codes there); "muted" and notes come and go beside it.
    void show_room(const std::string &room);

    void present(const framebuffer &screen, int first_row, int last_row) override;
    void wait(int milliseconds) override;
    void idle(long until_ms) override;
    void wake() override;
    void tone(int hertz) override;
    long seconds_now() override;
    long clock_ms() override;
    void waiting_for_key() override;

  private:
    void handle(const SDL_Event &event);
    void handle_waiting_events();
    void stop_if_asked() const;
    void end_what_is_due();
    void overlay_changed();
    void toggle_key_help();
    void window_changed(const event_meaning &meaning);
    void tell_choices();

    desktop_stats stats_;
    stop_signals signals_;
    std::unique_ptr<game_window> window_;
    std::unique_ptr<speaker> speaker_;
    keyboard keyboard_;
    typing_state typing_;
    std::uint32_t wake_event_ = 0;
    std::uint64_t started_ticks_ = 0;
    // The last present's start and end (performance counter): a wait that
    // follows it at once counts from its start, as the picture cost nothing
    // to show on the machine the game was made for.
    std::uint64_t present_began_ = 0;
    std::uint64_t present_ended_ = 0;
    std::function<void(command_key)> command_handler_;
    long note_until_ms_ = -1; // when the title's note ends; -1: no note
    overlay overlay_;
    std::unique_ptr<framebuffer> composed_;    // the picture with the overlay drawn over it
    const framebuffer *last_screen_ = nullptr; // the game's picture last presented
    std::vector<std::string> key_help_;
    bool closing_ = false;
    choices chosen_;
    std::function<void(const choices &)> changed_;
    int opened_multiple_ = 0;
    bool untold_ = false; // the window's place or size changed since last told
    std::string error_;
};

} // namespace pc::desktop
