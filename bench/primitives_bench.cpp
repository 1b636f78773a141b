// The whole-screen primitives and the palette conversion for presenting.
#include "buffers.h"
#include "workloads.h"

#include "harness/replay.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/palette.h"
#include "platform/pc.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

void clearviewport_whole_screen(benchmark::State &state) {
    pc::reset_machine();
    for (auto _ : state) {
        pc::clearviewport();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(clearviewport_whole_screen)->Name("clearviewport");

// A screen of one colour with no border anywhere: the fill covers it all, in a
// new colour each time so that every pixel is written.
void floodfill_whole_screen(benchmark::State &state) {
    pc::reset_machine();
    int colour = 1;
    for (auto _ : state) {
        pc::setfillstyle(1, colour);
        pc::floodfill(320, 240, WHITE);
        benchmark::ClobberMemory();
        colour = colour % 14 + 1;
    }
}
BENCHMARK(floodfill_whole_screen)->Name("floodfill/whole_screen");

std::array<std::uint32_t, 16> argb_colours() {
    std::array<std::uint32_t, 16> argb{};
    for (std::size_t i = 0; i < argb.size(); ++i) {
        argb[i] = 0xFF000000u | pc::PALETTE_RGB[i];
    }
    return argb;
}

// On a field as a fall shows it, so that the indices vary as in play.
void palette_convert(benchmark::State &state) {
    harness::run_calls(bench::record_field(5).whole);
    const std::array<std::uint32_t, 16> argb = argb_colours();
    bench::converted_buffers &buffers = bench::converted();
    for (auto _ : state) {
        pc::convert_palette(pc::screen(), argb, buffers.picture.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(palette_convert)->Name("palette/convert");

// One table lookup per pixel, as a back end would write it without help: the
// figure the pair table is measured against.
void palette_per_pixel(benchmark::State &state) {
    harness::run_calls(bench::record_field(5).whole);
    // Opaque to the compiler, as the back end's own table is.
    std::array<std::uint32_t, 16> argb = argb_colours();
    benchmark::DoNotOptimize(argb);
    bench::converted_buffers &buffers = bench::converted();
    const pc::framebuffer &fb = pc::screen();
    std::uint32_t *picture = buffers.picture.data();
    for (auto _ : state) {
        for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
            const std::uint8_t *from = fb.row(y);
            std::uint32_t *to = picture + y * pc::SCREEN_WIDTH;
            for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
                to[x] = argb[from[x] & 0x0F];
            }
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(palette_per_pixel)->Name("palette/per_pixel_loop");

} // namespace
