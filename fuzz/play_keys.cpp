// Plays the game from fuzz bytes: the fuzzer and the regression test share it.
#include "fuzz/play_keys.h"

#include "base/view.h"
#include "computer/typist.h"
#include "game/main.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/pc.h"

#include <algorithm>
#include <optional>
#include <string>

// Missing bytes count as 0, so an empty input gives 0; the bytes 0x34, 0x12 give 0x1234, and the
// result stays within 0 to 65535.
long time_value_of(const std::uint8_t *bytes, std::size_t count) {
    const long low = count > 0 ? bytes[0] : 0;
    const long high = count > 1 ? bytes[1] : 0;
    return low | (high << 8);
}

// The remainder by 3 picks the seats (0 the first, 1 the second, 2 both) and the quotient the
// level, so choices repeat every 9 values: 7 gives the second seat at hard.
computer::seats seats_of(std::uint8_t byte) {
    computer::seats choice;
    const int who = byte % 3;
    choice.plays[0] = who != 1;
    choice.plays[1] = who != 0;
    const computer::level levels[] = {computer::level::easy, computer::level::normal,
                                      computer::level::hard};
    choice.skill = levels[(byte / 3) % 3];
    return choice;
}

play_result play_keys(const std::uint8_t *bytes, std::size_t count,
                      const computer::seats &computer) {
    // Capped at count, or the subtraction below would wrap round for inputs under two bytes.
    const std::size_t header = std::min<std::size_t>(count, 2);
    const std::string keys(reinterpret_cast<const char *>(bytes) + header, count - header);
    pc::headless::script_keys script(keys);
    const long clock_value = time_value_of(bytes, count);
    pc::headless::backend headless(script, clock_value);
    std::optional<computer::typist> typist;
    if (computer.any()) {
        typist.emplace(script, computer, clock_value);
        headless.use_keys(*typist);
    }
    int computer_turns = 0;
    int last_speed_prompt = -1;
    play_result result;
    long last_key_at = 0;
    const auto note_wait = [&] {
        result.longest_wait_ms =
            std::max(result.longest_wait_ms, headless.elapsed_ms() - last_key_at);
        last_key_at = headless.elapsed_ms();
    };
    headless.on_key_wait([&] {
        note_wait();
        // A prompt may be waited at more than once; its serial makes it count as one turn.
        if (typist && pc::prompt_now().kind == prompt::speed &&
            pc::prompt_now().serial != last_speed_prompt &&
            computer.plays[pc::prompt_now().player]) {
            last_speed_prompt = pc::prompt_now().serial;
            ++computer_turns;
        }
        // Either budget ends the game here, the turns at the 41st counted prompt; the throw
        // unwinds GameMain.
        if (headless.elapsed_ms() > PLAY_BUDGET_MS || computer_turns > COMPUTER_TURN_BUDGET) {
            result.budget_spent = true;
            throw pc::quit{};
        }
    });
    result.end = pc::run(headless, [] { GameMain(); });
    // The stretch after the last key wait has no later wait to measure it, so it is taken here.
    note_wait();
    return result;
}
