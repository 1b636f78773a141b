// The desktop back end's waits. Nothing here spins for long: a key wait sleeps
// in SDL_WaitEvent (or until a paced key source is due), and `delay` sleeps in SDL_WaitEventTimeout
// until the last millisecond or so, which it finishes with short sleeps against the performance
// counter, so its deadline holds to well within a millisecond.
#include "backend.h"

#include "keys.h"
#include "platform/framebuffer.h"
#include "platform/pc.h"
#include "speaker.h"
#include "window.h"
#include "x11_errors.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

namespace pc::desktop {

namespace {

constexpr long NO_SOUND_MS = 6000;

} // namespace

backend::backend(const choices &wanted) : chosen_(wanted) {
    use_keys(keyboard_);
    window_ = std::make_unique<game_window>(wanted);
    if (!window_->is_open()) {
        error_ = window_->error();
        window_.reset();
        return;
    }
    SDL_StartTextInput();
    wake_event_ = SDL_RegisterEvents(1);
    started_ticks_ = SDL_GetTicks64();
    speaker_ = std::make_unique<speaker>(stats_, wanted.muted, wanted.volume);
    if (!speaker_->plays()) {
        show_message("sound", {"No sound: " + speaker_->why_silent()}, NO_SOUND_MS);
    }
    opened_multiple_ = window_->whole_multiple();
}

backend::~backend() {
    if (untold_) {
        tell_choices();
    }
    speaker_.reset();
    window_.reset();
    SDL_Quit();
}

bool backend::ready() const { return window_ != nullptr; }

void backend::set_window_icon(const unsigned char *rgba, int size) {
    window_->set_icon(rgba, size);
}

void backend::show_room(const std::string &room) {
    if (window_ != nullptr) {
        window_->show_room(room);
    }
}

void backend::stop_if_asked() const {
    if (closing_ || signals_.requested() || window_destroyed()) {
        throw quit{};
    }
}

void backend::present(const framebuffer &screen, int first_row, int last_row) {
    const double start = stats_.now_ms();
    present_began_ = SDL_GetPerformanceCounter();
    last_screen_ = &screen;
    if (overlay_.empty()) {
        window_->present(screen, first_row, last_row);
    } else {
        if (!composed_) {
            composed_ = std::make_unique<framebuffer>();
        }
        composed_->pixels = screen.pixels;
        overlay_.draw_over(*composed_);
        window_->present(*composed_, 0, SCREEN_HEIGHT - 1);
    }
    present_ended_ = SDL_GetPerformanceCounter();
    if (stats_.enabled()) {
        stats_.presented(start, stats_.now_ms());
    }
}

void backend::handle(const SDL_Event &event) {
    const event_meaning meaning = interpret(event, typing_);
    for (const int code : meaning.keys) {
        keyboard_.push(code);
    }
    if (meaning.close) {
        closing_ = true;
    }
    window_changed(meaning);
    // In fullscreen the pointer hides while the players type, and shows when moved.
    if (!meaning.keys.empty() && window_->fullscreen()) {
        SDL_ShowCursor(SDL_DISABLE);
    } else if (meaning.pointer_moved || (meaning.toggle_fullscreen && !window_->fullscreen())) {
        SDL_ShowCursor(SDL_ENABLE);
    }
    if (meaning.repaint) {
        window_->refresh();
    }
    if (meaning.toggle_key_help) {
        toggle_key_help();
    }
    for (const command_key command : meaning.commands) {
        if (command_handler_) {
            command_handler_(command);
        }
    }
}

void backend::show_note(const std::string &note, long milliseconds) {
    window_->show_note(note);
    note_until_ms_ = clock_ms() + milliseconds;
}

void backend::end_what_is_due() {
    if (note_until_ms_ >= 0 && clock_ms() >= note_until_ms_) {
        window_->show_note("");
        note_until_ms_ = -1;
    }
    if (overlay_.expire(clock_ms())) {
        overlay_changed();
    }
}

void backend::show_message(const std::string &name, std::vector<std::string> lines,
                           long milliseconds) {
    stats_.message_shown(name, lines);
    overlay_.show(name, std::move(lines),
                  milliseconds == UNTIL_DISMISSED ? UNTIL_DISMISSED : clock_ms() + milliseconds);
    overlay_changed();
}

void backend::dismiss_message(const std::string &name) {
    if (overlay_.dismiss(name)) {
        stats_.message_gone(name);
        overlay_changed();
    }
}

void backend::toggle_key_help() {
    if (overlay_.shows("keys")) {
        dismiss_message("keys");
    } else {
        show_message("keys", key_help_, UNTIL_DISMISSED);
    }
}

// The picture shown again with the messages as they are now; before the
// game's first picture there is nothing to draw them over.
void backend::overlay_changed() {
    if (last_screen_ != nullptr) {
        present(*last_screen_, 0, SCREEN_HEIGHT - 1);
    }
}

void backend::window_changed(const event_meaning &meaning) {
    if (meaning.toggle_fullscreen) {
        window_->set_fullscreen(!window_->fullscreen());
        chosen_.fullscreen = window_->fullscreen();
        tell_choices();
    }
    if (meaning.toggle_mute) {
        chosen_.muted = !chosen_.muted;
        if (speaker_) {
            speaker_->set_muted(chosen_.muted);
        }
        window_->show_muted(chosen_.muted);
        tell_choices();
    }
    if (window_->fullscreen()) {
        return;
    }
    if (meaning.moved && chosen_.position != window_->position()) {
        chosen_.position = window_->position();
        untold_ = true;
    }
    const int multiple = window_->whole_multiple();
    const bool new_multiple = chosen_.scale.how == scale_choice::whole
                                  ? multiple != chosen_.scale.times
                                  : multiple != opened_multiple_;
    if (meaning.resized && chosen_.scale.how != scale_choice::fill && multiple >= 1 &&
        new_multiple) {
        chosen_.scale = scale_choice{scale_choice::whole, multiple};
        untold_ = true;
    }
}

void backend::tell_choices() {
    untold_ = false;
    if (changed_) {
        changed_(chosen_);
    }
}

void backend::waiting_for_key() {
    stats_.key_wait();
    if (untold_) {
        tell_choices();
    }
}

void backend::handle_waiting_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle(event);
    }
    end_what_is_due();
}

// Sleeps for the next event first: one already queued (a key typed since the
// key source was polled) ends the sleep at once, so no key waits for another.
void backend::idle(long until_ms) {
    stop_if_asked();
    // A note in the title and a message over the picture end on time even
    // while nothing else happens.
    for (const long due : {note_until_ms_, overlay_.next_end_ms()}) {
        if (due >= 0 && (until_ms < 0 || due < until_ms)) {
            until_ms = due;
        }
    }
    SDL_Event event;
    const long left_ms = until_ms - clock_ms();
    const int got = until_ms < 0
                        ? SDL_WaitEvent(&event)
                        : SDL_WaitEventTimeout(&event, static_cast<int>(std::max(0L, left_ms)));
    if (got != 0) {
        handle(event);
        handle_waiting_events();
    } else if (until_ms < 0) {
        SDL_Delay(10); // the event wait failed: try again, without spinning
    }
    // A note that fell due during a quiet wait ends now, or the next wait
    // would find it due again at once and never sleep.
    end_what_is_due();
    stop_if_asked();
}

void backend::wake() {
    SDL_Event event{};
    event.type = wake_event_;
    SDL_PushEvent(&event);
}

void backend::wait(int milliseconds) {
    const std::uint64_t ticks_per_second = SDL_GetPerformanceFrequency();
    const std::uint64_t entered = SDL_GetPerformanceCounter();
    // A frame lasts its wait plus the game's own work: the present just
    // before this wait (within 0.1 ms) is part of the wait, not of the frame.
    const bool after_present =
        present_ended_ != 0 && entered - present_ended_ < ticks_per_second / 10000;
    const std::uint64_t start = after_present ? present_began_ : entered;
    present_ended_ = 0;
    const double start_ms = stats_.now_ms();
    const std::uint64_t deadline =
        start +
        (milliseconds > 0 ? static_cast<std::uint64_t>(milliseconds) : 0) * ticks_per_second / 1000;
    for (;;) {
        handle_waiting_events();
        stop_if_asked();
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (now >= deadline) {
            break;
        }
        const double left_ms =
            static_cast<double>(deadline - now) * 1000.0 / static_cast<double>(ticks_per_second);
        if (left_ms >= 3.0) {
            // The event wait may wake up to a millisecond late: leave it two.
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(left_ms) - 2) != 0) {
                handle(event);
            }
        } else if (left_ms > 0.2) {
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left_ms - 0.1));
        } else {
            std::this_thread::yield();
        }
    }
    if (stats_.enabled()) {
        stats_.waited(start_ms, stats_.now_ms());
    }
}

void backend::tone(int hertz) {
    stats_.toned(hertz);
    if (speaker_) {
        speaker_->tone(hertz);
    }
}

long backend::seconds_now() { return static_cast<long>(std::time(nullptr)); }

long backend::clock_ms() { return static_cast<long>(SDL_GetTicks64() - started_ticks_); }

} // namespace pc::desktop
