// rand and srand: a 32-bit linear congruential generator, the same on every
// machine, so a run is reproducible from its seed.
#include "random.h"

#include "machine_state.h"

#include "pc.h"
#include "trace.h"

#include <cstdint>
#include <utility>

namespace pc {

namespace {
std::uint32_t state = 1;
std::function<int()> scripted;
} // namespace

std::uint32_t random_state() { return state; }

void override_rand(std::function<int()> source) { scripted = std::move(source); }
void restore_rand() { scripted = nullptr; }

void reset_random() {
    state = 1;
    scripted = nullptr;
}

void srand(unsigned seed) {
    if (tracing()) {
        trace_line("srand").number(static_cast<long>(seed));
    }
    state = static_cast<std::uint32_t>(seed);
}

int rand() {
    int value;
    if (scripted) {
        value = scripted();
    } else {
        state = state * 1103515245u + 12345u;
        value = static_cast<int>((state / 65536u) % 32768u);
    }
    if (tracing()) {
        trace_line("rand").number(value);
    }
    return value;
}

} // namespace pc
