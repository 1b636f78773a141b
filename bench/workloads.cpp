// Recording the benchmark workloads with the game's own code, so that they
// follow the game as it changes and need no fixture files.
#include "workloads.h"

#include "field/field.h"
#include "field/score.h"
#include "game/main.h"
#include "platform/backend.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "platform/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

// Makes the benchmarks' inputs by running the game's own drawing and match code in this process
// and catching its trace in memory. Field workloads seed the random numbers, draw through a fall
// object, parse the trace back into calls and cut it at the two flood fills. The match is played
// from a fixed string of keys. A trace that does not parse, or a match that goes astray, ends the
// program with status 1.
std::vector<pc::replay_call> parse_or_die(const std::string &trace) {
    std::vector<pc::replay_call> calls;
    std::string error;
    if (!pc::parse_trace(trace, calls, &error)) {
        std::fprintf(stderr, "skyhurlers_bench: recorded trace does not parse: %s\n",
                     error.c_str());
        std::exit(1);
    }
    return calls;
}

template <typename Draw>
std::string traced(Draw draw) {
    pc::trace_to_memory();
    draw();
    const std::string text = pc::traced_text();
    pc::trace_off();
    return text;
}

// playerptrs points at the players of the same object, so a copied fall would still aim at the
// launchers of the one it was copied from. The lambdas below therefore capture it by reference.
struct fall {
    std::array<int16, FIELD_WIDTH> ground{};
    launcher players[2];
    launcher *playerptrs[2] = {&players[0], &players[1]};

    fall() {
        players[0].setparams(BLUE, 1);
        players[1].setparams(BROWN, -1);
        std::snprintf(players[0].name, sizeof players[0].name, "%s", "Ada");
        std::snprintf(players[1].name, sizeof players[1].name, "%s", "Bob");
    }
    // PutField has to run first, because the launchers stand on the ground heights it leaves. Its
    // argument runs from 80 to 399: a draw of 1000 gives 1000 % 320 + 80 = 120.
    void put_field() {
        PutField(ground.data(), pc::rand() % 320 + 80);
        players[0].putposition(18, ground[18]);
        players[1].putposition(621, ground[621]);
    }
    void finish() {
        players[0].draw();
        players[1].draw();
        SetWind(2, playerptrs);
        PutScore(playerptrs);
    }
};

} // namespace

field_workload record_field(unsigned seed) {
    pc::reset_machine();
    pc::srand(seed);
    fall one;
    field_workload work;
    work.trace = traced([&one] { one.put_field(); });
    const std::vector<pc::replay_call> field = parse_or_die(work.trace);
    // Traced apart from the field, so that these calls need not be told from the clouds drawn
    // before them.
    const std::string extras = traced([&one] { one.finish(); });
    work.extras = parse_or_die(extras);
    work.trace += extras;

    auto is_fill = [](const pc::replay_call &c) { return c.kind == pc::replay_kind::floodfill; };
    const auto first_fill = std::find_if(field.begin(), field.end(), is_fill);
    const auto second_fill = std::find_if(first_fill + 1, field.end(), is_fill);
    // A fill at the very start has no call before it to take as its fill style, so it is refused
    // like a missing second fill.
    if (first_fill == field.begin() || second_fill == field.end()) {
        std::fprintf(stderr, "skyhurlers_bench: the field has not two flood fills\n");
        std::exit(1);
    }
    // Each fill comes with the fill style set just before it.
    work.bands.assign(field.begin(), first_fill - 1);
    // With fills at calls 10 and 14, bands gets 0 to 8, fills 9 to 14 and clouds the rest from 15.
    work.fills.assign(first_fill - 1, second_fill + 1);
    work.clouds.assign(second_fill + 1, field.end());
    work.whole = field;
    work.whole.insert(work.whole.end(), work.extras.begin(), work.extras.end());
    return work;
}

void draw_field(unsigned seed) {
    pc::srand(seed);
    fall one;
    one.put_field();
    one.finish();
}

flight_workload prepare_flight(int frames) {
    flight_workload work;
    work.gravity = 5;
    // Returns at the first clear flight, so the screen still shows the field that ground
    // describes. If no seed gives one, frames stays 0.
    for (unsigned seed = 1; seed < 100; ++seed) {
        pc::reset_machine();
        pc::srand(seed);
        fall one;
        one.put_field();
        one.finish();
        work.ground = one.ground;
        // Up and over from column 60, row 150: a high, slow arc.
        work.start = ball(60, 150, 40.0, 45.0, DARKGRAY);
        ball probe = work.start;
        bool clear = true;
        for (int f = 0; f < frames && clear; ++f) {
            probe.calculate(work.gravity, 0.0f, 0.0f);
            // The column is tested before it indexes ground. Rows grow downwards, so a clear ball
            // has the smaller yCo.
            clear = probe.dead == 0 && probe.xCo > 0 && probe.xCo < RIGHT && probe.yCo >= 0 &&
                    probe.yCo <= work.ground[static_cast<std::size_t>(probe.xCo)] - RAD;
        }
        if (clear) {
            work.frames = frames;
            return work;
        }
    }
    return work;
}

std::string match_keys() {
    const std::string setup =
        std::string("x") + "n" + "Ada\r" + "Bob\r" + " " + "99\r" + "0\r" + "0\r" + "9\r" + " ";
    const std::string high_lob = "300\r80\r";  // 60 frames, mostly above the screen
    const std::string flat_shot = "150\r60\r"; // about 26 frames across the field
    const std::string drop_on_self = "0\r0\r";
    std::string keys = setup;
    for (int fall_number = 0; fall_number < 9; ++fall_number) {
        keys += high_lob + flat_shot + drop_on_self + " ";
    }
    return keys + " " + "n";
}

std::string match_trace() {
    pc::headless::script_keys script(match_keys());
    pc::headless::backend headless(script, MATCH_TIME);
    pc::trace_to_memory();
    const pc::run_end end = pc::run(headless, [] { GameMain(); });
    std::string text = pc::traced_text();
    pc::trace_off();
    // A run that ended in another way would leave a trace of only part of the match.
    if (end != pc::run_end::returned) {
        std::fprintf(stderr, "skyhurlers_bench: the match went otherwise than scripted\n");
        std::exit(1);
    }
    return text;
}

} // namespace bench
