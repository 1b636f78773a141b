// The desktop back end's waits. Nothing here spins for long: a key wait sleeps
// in SDL_WaitEvent, and `delay` sleeps in SDL_WaitEventTimeout until the last
// millisecond or so, which it finishes with short sleeps against the
// performance counter, so its deadline holds to well within a millisecond.
#include "desktop.h"

#include "keys.h"
#include "platform/framebuffer.h"
#include "platform/pc.h"
#include "speaker.h"
#include "window.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

namespace pc {

// Runs the game's waits on SDL's event queue: next_key and wait first present a changed picture,
// then handle events until a key or the deadline comes. Handling an event only queues its keys or
// sets flags; stop_if_asked, called after the queue is drained, turns a close or a signal into
// pc::quit. If the window fails to open, window_ stays null and error_ says why, so ready() must
// be checked before anything presents or handles events.
desktop_backend::desktop_backend() {
    window_ = std::make_unique<game_window>();
    if (!window_->is_open()) {
        error_ = window_->error();
        window_.reset();
        return;
    }
    SDL_StartTextInput();
    speaker_ = std::make_unique<speaker>(stats_);
}

// Members would be destroyed only after this body, so the speaker and window are released by hand
// while SDL is still running.
desktop_backend::~desktop_backend() {
    speaker_.reset();
    window_.reset();
    SDL_Quit();
}

bool desktop_backend::ready() const { return window_ != nullptr; }

void desktop_backend::stop_if_asked() const {
    if (closing_ || signals_.requested()) {
        throw quit{};
    }
}

void desktop_backend::present() {
    const double start = stats_.now_ms();
    window_->present(screen());
    // Cleared once the picture is shown, so present_if_changed does nothing until the flag is set
    // again.
    screen().changed = false;
    if (stats_.enabled()) {
        stats_.presented(start, stats_.now_ms());
    }
}

void desktop_backend::present_if_changed() {
    if (screen().changed) {
        present();
    }
}

void desktop_backend::handle(const SDL_Event &event) {
    const event_meaning meaning = interpret(event);
    for (const int code : meaning.keys) {
        keys_.push(code);
    }
    if (meaning.close) {
        closing_ = true;
    }
    if (meaning.toggle_fullscreen) {
        window_->toggle_fullscreen();
    }
    if (meaning.toggle_mute && speaker_) {
        speaker_->toggle_mute();
    }
    if (meaning.repaint) {
        window_->refresh();
    }
}

void desktop_backend::handle_waiting_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle(event);
    }
}

// One event can queue several codes; each call returns one, and later calls find the rest without
// sleeping. A stop request wins over keys still queued.
int desktop_backend::next_key() {
    present_if_changed();
    stats_.key_wait();
    for (;;) {
        handle_waiting_events();
        stop_if_asked();
        if (const std::optional<int> key = keys_.pop()) {
            return *key;
        }
        SDL_Event event;
        if (SDL_WaitEvent(&event) != 0) {
            handle(event);
        } else {
            SDL_Delay(10); // the event wait failed: try again, without spinning
        }
    }
}

void desktop_backend::wait(int milliseconds) {
    const std::uint64_t ticks_per_second = SDL_GetPerformanceFrequency();
    // Read before the picture is presented, so the time that takes counts as part of the wait.
    const std::uint64_t start = SDL_GetPerformanceCounter();
    const double start_ms = stats_.now_ms();
    // At 1,000,000 ticks per second, 50 ms adds 50,000 ticks. Zero or a negative wait sets the
    // deadline at the start, yet the loop still handles events once and can throw quit.
    const std::uint64_t deadline =
        start +
        (milliseconds > 0 ? static_cast<std::uint64_t>(milliseconds) : 0) * ticks_per_second / 1000;
    present_if_changed();
    for (;;) {
        handle_waiting_events();
        stop_if_asked();
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (now >= deadline) {
            break;
        }
        const double left_ms =
            static_cast<double>(deadline - now) * 1000.0 / static_cast<double>(ticks_per_second);
        // With 10.7 ms left the event wait gets 8 ms; if about 2.7 remain, a sleep of 2.6 follows
        // and the last 0.1 is spent yielding. From 3.0 up the timeout is at least 1 ms.
        if (left_ms >= 3.0) {
            // The event wait may wake up to a millisecond late: leave it two.
            SDL_Event event;
            // An event ends this sleep early; the next pass works out the time left afresh, so the
            // deadline does not move.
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

void desktop_backend::tone(int hertz) {
    stats_.toned(hertz);
    if (speaker_) {
        speaker_->tone(hertz);
    }
}

long desktop_backend::seconds_now() { return static_cast<long>(std::time(nullptr)); }

} // namespace pc
