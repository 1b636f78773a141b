// Times one fall's field drawn by the game: rounds of draws, each round timed
// whole, and prints the median round's time per field as JSON. The same
// source runs natively and as WebAssembly, so the two figures compare.
#include "workloads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr unsigned FIELD_SEED = 5; // the field of the native benchmarks (field_bench.cpp)
constexpr int ROUNDS = 15;
constexpr int DRAWS_PER_ROUND = 200;
constexpr int WARM_UP_DRAWS = 50;

} // namespace

int main() {
    for (int i = 0; i < WARM_UP_DRAWS; ++i) {
        bench::draw_field(FIELD_SEED);
    }
    std::vector<double> per_field_ns;
    for (int round = 0; round < ROUNDS; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < DRAWS_PER_ROUND; ++i) {
            bench::draw_field(FIELD_SEED);
        }
        const std::chrono::duration<double, std::nano> spent =
            std::chrono::steady_clock::now() - start;
        per_field_ns.push_back(spent.count() / DRAWS_PER_ROUND);
    }
    std::nth_element(per_field_ns.begin(), per_field_ns.begin() + ROUNDS / 2, per_field_ns.end());
    std::printf("{\"field_draw_ns\": %.1f, \"rounds\": %d, \"draws_per_round\": %d}\n",
                per_field_ns[ROUNDS / 2], ROUNDS, DRAWS_PER_ROUND);
    return 0;
}
