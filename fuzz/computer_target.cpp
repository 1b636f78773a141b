// The libFuzzer entry for the game with the computer at the keyboard: the
// third byte picks its seats and level, the bytes after it are the person's
// keys; otherwise as the game's own fuzzer (the first two bytes the clock).
#include "fuzz/play_keys.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    std::vector<std::uint8_t> keys(data, data + size);
    const computer::seats seats = seats_of(keys[2]);
    keys.erase(keys.begin() + 2);
    const play_result result = play_keys(keys.data(), keys.size(), seats);
    if (outlasted_flight_cap(result)) {
        std::fprintf(stderr, "the game ran %ld ms without reading a key (at most %ld)\n",
                     result.longest_wait_ms, LONGEST_WAIT_MS);
        std::abort();
    }
    return 0;
}
