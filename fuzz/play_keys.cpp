// Plays the game from fuzz bytes: the fuzzer and the regression test share it.
#include "fuzz/play_keys.h"

#include "game/main.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/pc.h"

#include <algorithm>
#include <string>

long time_value_of(const std::uint8_t *bytes, std::size_t count) {
    const long low = count > 0 ? bytes[0] : 0;
    const long high = count > 1 ? bytes[1] : 0;
    return low | (high << 8);
}

play_result play_keys(const std::uint8_t *bytes, std::size_t count) {
    const std::size_t header = std::min<std::size_t>(count, 2);
    const std::string keys(reinterpret_cast<const char *>(bytes) + header, count - header);
    pc::headless::script_keys script(keys);
    pc::headless::backend headless(script, time_value_of(bytes, count));
    play_result result;
    long last_key_at = 0;
    const auto note_wait = [&] {
        result.longest_wait_ms =
            std::max(result.longest_wait_ms, headless.elapsed_ms() - last_key_at);
        last_key_at = headless.elapsed_ms();
    };
    headless.on_key_wait([&] {
        note_wait();
        if (headless.elapsed_ms() > PLAY_BUDGET_MS) {
            result.budget_spent = true;
            throw pc::quit{};
        }
    });
    result.end = pc::run(headless, [] { GameMain(); });
    note_wait();
    return result;
}
