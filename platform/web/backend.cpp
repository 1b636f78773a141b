// Keys, waits, the speaker and the clock for the browser. The JavaScript
// halves of these calls live in keyboard.js and speaker.js.
#include "backend.h"

#include "platform/framebuffer.h"
#include "platform/machine_state.h"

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

// Network play (web/net.js): the room's clock value (-1: none), whether the
// game is still catching up with the room's log, and the digest at a key wait.
EM_JS(double, room_clock, (),
      { return Module.skyhurlersRoom ? Module.skyhurlersRoom.clockValue : -1; });
EM_JS(int, room_catching_up, (),
      { return Module.skyhurlersRoom && Module.skyhurlersRoom.catchingUp() ? 1 : 0; });
EM_JS(void, room_key_wait, (double high, double low), {
    if (Module.skyhurlersRoom) {
        Module.skyhurlersRoom.keyWait(high, low);
    }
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

bool backend::catching_up() { return room_catching_up() != 0; }

void backend::waiting_for_key() {
    count_key_wait();
    if (room_clock() < 0) {
        return;
    }
    if (missed_pictures_ && room_catching_up() == 0) {
        missed_pictures_ = false;
        present(screen(), 0, SCREEN_HEIGHT - 1);
    }
    const std::uint64_t digest = machine_digest();
    room_key_wait(static_cast<double>(digest >> 32), static_cast<double>(digest & 0xFFFFFFFFu));
}

void backend::idle(long until_ms) {
    await_typed_key(until_ms < 0 ? -1.0
                                 : std::max(0.0, static_cast<double>(until_ms - clock_ms())));
}

void backend::wait(int milliseconds) {
    if (milliseconds <= 0 || room_catching_up() != 0) {
        return;
    }
    const double now = emscripten_get_now();
    if (now - wait_deadline_ms_ > LATE_LIMIT_MS) {
        wait_deadline_ms_ = now;
    }
    wait_deadline_ms_ += milliseconds;
    emscripten_sleep(static_cast<unsigned>(std::max(0.0, wait_deadline_ms_ - now)));
}

// Catching up with a room's log is silent, as it is unseen, on every front end.
void backend::tone(int hertz) { play_tone(room_catching_up() != 0 ? 0 : hertz); }

long backend::seconds_now() {
    const double room = room_clock();
    const long seconds =
        room >= 0 ? static_cast<long>(room) : static_cast<long>(std::time(nullptr));
    note_clock(static_cast<double>(seconds));
    return seconds;
}

long backend::clock_ms() { return static_cast<long>(emscripten_get_now()); }

void announce_game_over() {
    play_tone(0);
    signal_game_over();
}

void await_new_game() { await_new_game_request(); }

} // namespace pc::web
