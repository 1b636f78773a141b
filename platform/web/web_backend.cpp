// Keys, waits, the speaker and the clock for the browser. The JavaScript
// halves of these calls live in keyboard.js and speaker.js.
#include "web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <ctime>

namespace {

// The next typed key, or -1 when none is queued.
EM_JS(int, take_typed_key, (), { return Module.skyhurlersTakeKey(); });

// Suspends the game until a key is typed and returns it.
EM_ASYNC_JS(int, await_typed_key, (), { return await Module.skyhurlersAwaitKey(); });

EM_JS(void, count_key_wait, (), { Module.skyhurlersStats.keyWaits++; });

// The clock reading the game seeds its random numbers from, for the tests.
EM_JS(void, note_clock, (double seconds), { Module.skyhurlersStats.clock = seconds; });

EM_JS(void, play_tone, (int hertz), { Module.skyhurlersTone(hertz); });

EM_JS(void, signal_game_over, (), { Module.skyhurlersGameOver(); });

// Suspends until the page asks for a new game.
EM_ASYNC_JS(void, await_new_game_request, (), { await Module.skyhurlersAwaitNewGame(); });

// A wait that ends this much after its deadline starts a new run of waits.
constexpr double LATE_LIMIT_MS = 100;

} // namespace

namespace pc {

int web_backend::next_key() {
    present_if_changed();
    count_key_wait();
    const int typed = take_typed_key();
    return typed >= 0 ? typed : await_typed_key();
}

void web_backend::wait(int milliseconds) {
    present_if_changed();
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

void web_backend::tone(int hertz) { play_tone(hertz); }

long web_backend::seconds_now() {
    const long seconds = static_cast<long>(std::time(nullptr));
    note_clock(static_cast<double>(seconds));
    return seconds;
}

void announce_game_over() {
    play_tone(0);
    present_if_changed();
    signal_game_over();
}

void await_new_game() { await_new_game_request(); }

} // namespace pc
