// The floors the figures are compared with, on the same framebuffer and the
// same converted buffer: what the memory system allows for the same bytes.
#include "buffers.h"

#include "platform/framebuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void baseline_memset(benchmark::State &state) {
    pc::framebuffer &fb = pc::screen();
    int colour = 0;
    for (auto _ : state) {
        std::memset(fb.pixels.data(), colour++ & 15, fb.pixels.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(baseline_memset)->Name("baseline/memset");

// A fill must write every pixel and look at every pixel for the border.
void baseline_memset_read(benchmark::State &state) {
    pc::framebuffer &fb = pc::screen();
    int colour = 0;
    for (auto _ : state) {
        std::memset(fb.pixels.data(), colour++ & 15, fb.pixels.size());
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(std::memchr(fb.pixels.data(), 0xFF, fb.pixels.size()));
    }
}
BENCHMARK(baseline_memset_read)->Name("baseline/memset_read");

void baseline_memcpy_converted(benchmark::State &state) {
    bench::converted_buffers &buffers = bench::converted();
    for (auto _ : state) {
        std::memcpy(buffers.copy.data(), buffers.picture.data(),
                    buffers.picture.size() * sizeof buffers.picture[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(baseline_memcpy_converted)->Name("baseline/memcpy_converted");

} // namespace
