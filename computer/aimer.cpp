// A person aims short or long and closes in: the first shot of a fall lands
// off by a spread of the level's, each next one keeps a part of the last miss
// and adds a smaller fresh error. Hard has neither.
#include "computer/aimer.h"

#include <algorithm>
#include <cmath>

namespace computer {

namespace {

struct hand_of {
    double first_spread; // columns, the first shot of a fall
    double kept;         // part of the last miss the next shot still makes
    double later_spread; // columns, the fresh error of every later shot
};

// Tuned on the benchmark's seeded fields: normal hits within three shots in
// about 88 % of falls, easy within six in about half.
constexpr hand_of NORMAL = {30.0, 0.3, 7.0};
constexpr hand_of EASY = {100.0, 0.8, 30.0};

// A miss far off (a hill met on the way, a ball gone sideways) teaches no more
// than one this far.
constexpr int LARGEST_LESSON = 150;

} // namespace

std::optional<level> level_named(std::string_view name) {
    if (name == "easy") {
        return level::easy;
    }
    if (name == "normal") {
        return level::normal;
    }
    if (name == "hard") {
        return level::hard;
    }
    return std::nullopt;
}

aim aimer::decide(const gameview &view, int shooter) {
    const range field = range_of(view, shooter);
    const aim best = best_shot(field);
    if (skill_ == level::hard) {
        return best;
    }
    if (view.fall != fall_) {
        fall_ = view.fall;
        shots_ = 0;
    }
    const hand_of &hand = skill_ == level::normal ? NORMAL : EASY;
    const double offset = shots_ == 0
                              ? hand.first_spread * random_.spread()
                              : hand.kept * last_miss_ + hand.later_spread * random_.spread();
    ++shots_;
    aim chosen = best;
    if (best.result.result == outcome::hit) {
        chosen = shot_landing_at(field, best.angle, static_cast<int>(std::lround(offset)));
    }
    last_miss_ = std::clamp(chosen.result.miss, -LARGEST_LESSON, LARGEST_LESSON);
    return chosen;
}

} // namespace computer
