// The libFuzzer entry: every input is one whole game played from its bytes.
// Crashes, leaks and sanitizer reports end the run by themselves; a flight
// that outlasts the frame cap is made a crash here.
#include "fuzz/play_keys.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const play_result result = play_keys(data, size);
    if (outlasted_flight_cap(result)) {
        std::fprintf(stderr, "the game ran %ld ms without reading a key (at most %ld)\n",
                     result.longest_wait_ms, LONGEST_WAIT_MS);
        std::abort();
    }
    return 0;
}
