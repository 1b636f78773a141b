// Keys, waits, the speaker and the clock for the browser. The JavaScript
// halves of these calls live in keyboard.js and speaker.js.
#include "backend.h"

#include "platform/framebuffer.h"

#include <emscripten.h>

#include <algorithm>
#include <ctime>

namespace {

// The next typed key, or -1 when none is queued.
EM_JS(int, take_typed_key, (), { return Module.skyhurlersTakeKey(); });

// Suspends the game until a key is queued or `timeout_ms` passed (-1: no limit).
EM_ASYNC_JS(void, await_typed_key, (double timeout_ms),
            { await Module.skyhurlersAwaitKey(timeout_ms); });

EM_JS(void, count_key_wait, (), { Module.skyhurlersStats.keyWaits++; });

// The clock reading the game seeds its random numbers from, for the tests.
EM_JS(void, note_clock, (double seconds), { Module.skyhurlersStats.clock = seconds; });

EM_JS(void, play_tone, (int hertz), { Module.skyhurlersTone(hertz); });

EM_JS(void, signal_game_over, (), { Module.skyhurlersGameOver(); });

// Suspends until the page asks for a new game.
EM_ASYNC_JS(void, await_new_game_request, (), { await Module.skyhurlersAwaitNewGame(); });

// A turn of the browser's event loop: a message to itself, which no timer's
// clamp delays, so input, timers and painting get their go in between.
EM_ASYNC_JS(void, yield_to_browser, (), {
    await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() { resolve(); };
        channel.port2.postMessage(0);
    });
});

// A wait that ends this much after its deadline starts a new run of waits.
constexpr double LATE_LIMIT_MS = 100;

} // namespace

namespace pc::web {

std::optional<int> page_keys::poll(long) {
    const int typed = take_typed_key();
    if (typed < 0) {
        return std::nullopt;
    }
    return typed;
}

void backend::waiting_for_key() { count_key_wait(); }

void backend::idle(long until_ms) {
    await_typed_key(until_ms < 0 ? -1.0
                                 : std::max(0.0, static_cast<double>(until_ms - clock_ms())));
}

void backend::wait(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    const double now = emscripten_get_now();
    if (now - wait_deadline_ms_ > LATE_LIMIT_MS) {
        wait_deadline_ms_ = now;
    }
    wait_deadline_ms_ += milliseconds;
    emscripten_sleep(static_cast<unsigned>(std::max(0.0, wait_deadline_ms_ - now)));
}

void backend::tone(int hertz) { play_tone(hertz); }

long backend::seconds_now() {
    const long seconds = static_cast<long>(std::time(nullptr));
    tell_page_clock_value(seconds);
    return seconds;
}

long backend::clock_ms() { return static_cast<long>(emscripten_get_now()); }

void announce_game_over() {
    play_tone(0);
    signal_game_over();
}

void await_new_game() { await_new_game_request(); }

void give_browser_a_turn() { yield_to_browser(); }

void tell_page_clock_value(long seconds) { note_clock(static_cast<double>(seconds)); }

} // namespace pc::web
