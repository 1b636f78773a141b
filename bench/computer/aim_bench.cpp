// The computer player on seeded fields with wind: how often each level hits
// within its shots, and how long one decision takes on one core. Each fall is
// the computer shooting alone on a fresh field, its misses digging craters.
// Usage: skyhurlers_aim_bench [--fields N]   (N from 1 to 100000, default 400)
#include "computer/aimer.h"
#include "field/terrain.h"
#include "platform/pc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int MOST_SHOTS = 6;
constexpr int LEFT_COLUMN = 18;

struct fall_settings {
    int gravity;
    float drag;
    int wind;
};

// A fall as the game makes it from its random numbers, and settings drawn
// from the range the setup dialogue suggests: gravity 5..20, drag 0..20, wind
// level 1 or 2.
gameview seeded_fall(int seed) {
    computer::generator settings(static_cast<std::uint64_t>(seed) + 1000003u);
    gameview view;
    pc::srand(static_cast<unsigned>(seed));
    SetGround(view.ground, pc::rand() % 320 + 80);
    const int windset = settings.between(1, 2);
    view.wind = windset * (pc::rand() % 41 - 20);
    view.gravity = settings.between(5, 20);
    view.drag = static_cast<float>(settings.between(0, 20) * 0.001);
    view.fall = seed + 1;
    const int columns[2] = {LEFT_COLUMN, RIGHT - LEFT_COLUMN};
    for (int i = 0; i < 2; ++i) {
        view.foot_x[i] = static_cast<int16>(columns[i]);
        view.foot_y[i] = view.ground[columns[i]];
        view.radius[i] = 16;
        view.facing[i] = static_cast<int16>(i == 0 ? 1 : -1);
    }
    return view;
}

struct level_figures {
    std::vector<int> hit_on_shot; // index k: falls first hit with shot k+1
    int falls = 0;
};

std::vector<double> decision_ms;
double no_hit_worst_ms = 0.0;

level_figures play(computer::level skill, int fields) {
    level_figures figures;
    figures.hit_on_shot.assign(MOST_SHOTS, 0);
    for (int seed = 0; seed < fields; ++seed) {
        gameview view = seeded_fall(seed);
        const int shooter = seed % 2;
        computer::aimer player(skill, static_cast<std::uint64_t>(seed) * 3 + 7);
        ++figures.falls;
        for (int shot = 0; shot < MOST_SHOTS; ++shot) {
            const auto start = std::chrono::steady_clock::now();
            const computer::aim chosen = player.decide(view, shooter);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            decision_ms.push_back(took.count());
            const computer::trial end =
                computer::fly(computer::range_of(view, shooter), chosen.speed, chosen.angle);
            if (end.result == computer::outcome::hit) {
                ++figures.hit_on_shot[static_cast<std::size_t>(shot)];
                break;
            }
            if (end.landed) {
                ball crater(end.x, end.y, 0.0, 0.0, DARKGRAY);
                crater.dig(view.ground);
            }
        }
    }
    return figures;
}

double within(const level_figures &figures, int shots) {
    int hits = 0;
    for (int k = 0; k < shots; ++k) {
        hits += figures.hit_on_shot[static_cast<std::size_t>(k)];
    }
    return 100.0 * hits / figures.falls;
}

// Fields where no shot can hit, so that the search tries every angle: no
// gravity, the strongest wind against the shooter and a ridge between the
// launchers (rising balls never come down, falling ones meet the ridge); and
// no gravity, no wind, drag that stops rising balls in the air until the
// frame cap, with the target beyond any ball's reach, so the frame budget ends it.
void time_fields_without_a_hit() {
    for (int kind = 0; kind < 3; ++kind) {
        gameview view = seeded_fall(0);
        view.gravity = 0;
        if (kind < 2) {
            std::fill(view.ground + 200, view.ground + 440, static_cast<int16>(40));
            view.wind = -40;
            view.drag = kind == 0 ? 0.005f : 0.02f;
        } else {
            view.wind = 0;
            view.drag = 0.02f;
            view.foot_x[1] = 2000;
        }
        computer::aimer player(computer::level::hard, 1);
        const auto start = std::chrono::steady_clock::now();
        const computer::aim chosen = player.decide(view, 0);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        no_hit_worst_ms = std::max(no_hit_worst_ms, took.count());
        std::fprintf(stderr, "field without a hit %d: speed %d angle %d, %s, %.2f ms\n", kind,
                     chosen.speed, chosen.angle,
                     chosen.result.result == computer::outcome::hit ? "a hit" : "no hit",
                     took.count());
    }
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

void row(const char *figure, const char *target, double measured, const char *unit, bool met) {
    std::printf("| %s | %s | %.1f%s |  |  | %s |\n", figure, target, measured, unit,
                met ? "yes" : "**no**");
}

} // namespace

int main(int argc, char **argv) {
    int fields = 400;
    if (argc == 3 && std::string(argv[1]) == "--fields") {
        char *end = nullptr;
        const long value = std::strtol(argv[2], &end, 10);
        if (*end != '\0' || value < 1 || value > 100000) {
            std::fprintf(stderr, "skyhurlers_aim_bench: --fields takes 1 to 100000\n");
            return 2;
        }
        fields = static_cast<int>(value);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: skyhurlers_aim_bench [--fields N]\n");
        return 2;
    }
    const level_figures hard = play(computer::level::hard, fields);
    const level_figures normal = play(computer::level::normal, fields);
    const level_figures easy = play(computer::level::easy, fields);
    time_fields_without_a_hit();

    std::printf("Computer player over %d seeded fields with wind:\n\n", fields);
    std::printf("| Figure | Target | Measured | Baseline | Ratio | Met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    row("Computer, hard: falls hit with the first shot", "≥ 90 %", within(hard, 1), " %",
        within(hard, 1) >= 90.0);
    row("Computer, normal: falls hit within 3 shots", "≥ 80 %", within(normal, 3), " %",
        within(normal, 3) >= 80.0);
    const double easy_rate = within(easy, 6);
    row("Computer, easy: falls hit within 6 shots", "about 50 %", easy_rate, " %",
        easy_rate >= 35.0 && easy_rate <= 65.0);
    const double median = percentile(decision_ms, 0.5);
    const double p99 = percentile(decision_ms, 0.99);
    std::printf("| Computer: one decision, median | ≤ 20 ms | %.2f ms |  |  | %s |\n", median,
                median <= 20.0 ? "yes" : "**no**");
    std::printf("| Computer: one decision, 99th percentile | ≤ 50 ms | %.2f ms |  |  | %s |\n", p99,
                p99 <= 50.0 ? "yes" : "**no**");
    std::printf("| Computer: one decision where nothing can hit | ≤ 50 ms | %.2f ms |  |  | %s |\n",
                no_hit_worst_ms, no_hit_worst_ms <= 50.0 ? "yes" : "**no**");
    std::printf("\nHits by shot (hard, normal, easy):");
    for (const level_figures *figures : {&hard, &normal, &easy}) {
        std::printf("\n ");
        for (const int count : figures->hit_on_shot) {
            std::printf(" %d", count);
        }
    }
    std::printf("\n");
    return 0;
}
