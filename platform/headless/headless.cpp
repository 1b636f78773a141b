// Keys from a script, a virtual clock that `delay` advances, tones recorded.
#include "headless.h"

#include "platform/pc.h"
#include "platform/trace.h"

#include <ctime>

namespace pc {

headless_backend::headless_backend(const std::string &keys, std::optional<long> time_value)
    : time_value_(time_value) {
    // The cast keeps bytes above 127 positive where char is signed: 0xE9 is queued as 233, not
    // -23.
    for (const char key : keys) {
        keys_.push(static_cast<unsigned char>(key));
    }
}

// The callback runs first, even when no key is left. An empty queue then throws quit, which
// unwinds the game up to run_headless.
int headless_backend::next_key() {
    if (key_wait_) {
        key_wait_();
    }
    const std::optional<int> key = keys_.pop();
    if (!key) {
        keys_ran_out_ = true;
        throw quit{};
    }
    return *key;
}

void headless_backend::wait(int milliseconds) {
    if (time_wait_) {
        time_wait_();
    }
    // Zero or less leaves the clock still, so virtual time never runs backwards.
    if (milliseconds > 0) {
        elapsed_ms_ += milliseconds;
    }
}

void headless_backend::tone(int hertz) {
    if (!recording_tones_) {
        return;
    }
    // Records changes only, and no silence at the start: 0, 440, 440, 0 gives two events.
    if (tones_.empty() ? hertz != 0 : tones_.back().hertz != hertz) {
        tones_.push_back({elapsed_ms_, hertz});
    }
}

long headless_backend::seconds_now() {
    return time_value_ ? *time_value_ : static_cast<long>(std::time(nullptr));
}

run_end run_headless(const std::function<void()> &game, headless_backend &machine) {
    use_backend(&machine);
    reset_machine();
    run_end end = run_end::returned;
    try {
        game();
    } catch (const quit &) {
        end = run_end::keys_ran_out;
    }
    if (tracing()) {
        trace_line("end").word(end == run_end::returned ? "return" : "keys");
        trace_flush();
    }
    // Ends a tone still sounding when the run stopped, if tones are being recorded.
    machine.tone(0);
    use_backend(nullptr);
    return end;
}

} // namespace pc
