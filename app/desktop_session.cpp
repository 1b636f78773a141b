// Pacing a playback on the desktop: the match's position and the game's
// delays run at the chosen speed, a pause holds both, and ESC in the window
// stops the playback from any wait.
#include "desktop_session.h"

#include "app/playback_pace.h"
#include "app/playback_speeds.h"
#include "platform/framebuffer.h"
#include "platform/pc.h"

#include <algorithm>
#include <cstdio>

namespace app {

namespace {

// Stands between the game and the window, passing calls straight on when no playback is attached.
// With one, pace_key changes the pause flag or the speed index and apply_speed hands the result to
// the playback, while wait reads the same two fields for the game's delays. At the fastest speed
// present gathers changed rows, which flush shows later. ESC sets stopped_ and leaves by throwing
// pc::quit.
constexpr long REPAINT_MS = 20;
constexpr long NOTE_MS = 2000;
constexpr int PAUSE_SLICE_MS = 50; // a pause is noticed within this much of a delay

} // namespace

desktop_session::desktop_session(pc::desktop::backend &window, long clock_value,
                                 record::playback *playing, int speed_index)
    : window_(window), clock_value_(clock_value), playing_(playing),
      speed_index_(std::clamp(speed_index, 0, FASTEST)) {
    // At the recorded speed nothing is set and no note appears.
    if (playing_ != nullptr && speed_index_ != AS_RECORDED) {
        apply_speed();
    }
}

void desktop_session::present(const pc::framebuffer &screen, int first_row, int last_row) {
    if (playing_ == nullptr || speed_index_ != FASTEST) {
        window_.present(screen, first_row, last_row);
        return;
    }
    // Keeps one span covering all held rows, with -1 for none: rows 10 to 20 and then 50 to 60
    // become 10 to 60.
    held_first_ = held_first_ < 0 ? first_row : std::min(held_first_, first_row);
    held_last_ = std::max(held_last_, last_row);
    if (window_.clock_ms() - shown_at_ms_ >= REPAINT_MS) {
        flush();
    }
}

void desktop_session::flush() {
    if (held_first_ >= 0) {
        // Draws from the current screen, so frames skipped in between are never shown.
        window_.present(pc::screen(), held_first_, held_last_);
        held_first_ = held_last_ = -1;
    }
    shown_at_ms_ = window_.clock_ms();
}

void desktop_session::stop_on_escape() {
    // Empties the window's keyboard up to an ESC; other keys are dropped.
    while (const std::optional<int> key = window_.local_keyboard().poll(0)) {
        if (*key == pc::KEY_ESC) {
            stopped_ = true;
            throw pc::quit{};
        }
    }
}

void desktop_session::wait(int milliseconds) {
    if (playing_ == nullptr) {
        window_.wait(milliseconds);
        return;
    }
    // The lambda reads both fields afresh at each call, and a pause wins over any speed.
    paced_wait(window_, milliseconds, PAUSE_SLICE_MS, [this] {
        stop_on_escape();
        return paused_                   ? PAUSED
               : speed_index_ == FASTEST ? AT_ONCE
                                         : PLAYBACK_SPEEDS[speed_index_].factor;
    });
    stop_on_escape();
}

void desktop_session::idle(long until_ms) {
    if (playing_ != nullptr) {
        stop_on_escape();
        if (speed_index_ == FASTEST) {
            // Shows held rows before idling, as no further present may come to push them out.
            flush();
        }
    }
    window_.idle(until_ms);
    if (playing_ != nullptr) {
        stop_on_escape();
    }
}

void desktop_session::apply_speed() {
    const long now = window_.clock_ms();
    // F6 and F7 still move the index during a pause, but the new speed starts when F5 ends it.
    if (paused_) {
        playing_->set_speed(now, 0);
    } else if (speed_index_ == FASTEST) {
        playing_->fastest(now);
    } else {
        playing_->set_speed(now, PLAYBACK_SPEEDS[speed_index_].factor);
    }
    window_.show_note(paused_ ? "paused (F5 goes on)"
                              : std::string("playing at ") + PLAYBACK_SPEEDS[speed_index_].shown,
                      NOTE_MS);
    wake();
}

void desktop_session::pace_key(pc::desktop::command_key key) {
    if (playing_ == nullptr) {
        return;
    }
    switch (key) {
    case pc::desktop::command_key::f5:
        paused_ = !paused_;
        break;
    case pc::desktop::command_key::f6:
        speed_index_ = std::max(0, speed_index_ - 1);
        break;
    case pc::desktop::command_key::f7:
        speed_index_ = std::min(FASTEST, speed_index_ + 1);
        break;
    default:
        return;
    }
    apply_speed();
}

} // namespace app
