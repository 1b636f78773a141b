// The libFuzzer entry for whole rooms: each input is the schedule of one
// simulated room (fuzz/room_simulation.h). A broken invariant aborts with
// its line, as a crash would.
#include "room_simulation.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const room_simulation::outcome played = room_simulation::simulate(data, size);
    if (!played.failure.empty()) {
        std::fprintf(stderr, "the room broke an invariant: %s\n", played.failure.c_str());
        std::abort();
    }
    return 0;
}
