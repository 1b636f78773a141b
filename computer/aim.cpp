// The search, coarse to fine. Along one angle the landing moves smoothly with
// the speed except where a hill or the field's edge cuts the flight, so each
// angle is flown at speeds a step apart and every pair of neighbours whose
// ends lie on either side of the target is bisected. First every fifth angle
// all round (forward, backward, flat and downward alike) in steps of 32
// speeds, then every fast speed near the horizontal, then every angle in
// steps of 16; flights longer than a quarter of a minute wait for the last two
// rounds, which fly them to the game's cap.
#include "computer/aim.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>

namespace computer {

namespace {

// A hit this long or longer is only taken when no shorter one is found.
constexpr int LONG_FLIGHT = 1000; // frames: 15 s

struct round_of_search {
    int angle_step;
    int speed_step;
    int frame_limit;
    bool fast_and_flat = false; // every fast speed near the horizontal instead
};

constexpr round_of_search ROUNDS[] = {
    {5, 32, LONG_FLIGHT},        {0, 1, LONG_FLIGHT, true},   {1, 16, LONG_FLIGHT},
    {5, 32, FLIGHT_FRAME_LIMIT}, {1, 16, FLIGHT_FRAME_LIMIT},
};

// Flat and downward forward angles, the flattest first.
constexpr int LOWEST_FAST_ANGLE = 340;

// Worse misses rank higher: one on the shooter's own launcher, then one off
// the field, then by the distance to the hit box.
std::tuple<bool, bool, int> rank_of_miss(const flight_end &end) {
    return {end.result == outcome::own_goal, end.off_field, end.distance};
}

bool beyond_target(const shot &tried) { return tried.end.miss >= 0; }

bool finished(const shot &tried) { return tried.end.result != outcome::unfinished; }

class searcher {
  public:
    searcher(const turn_field &field, long frame_budget) : field_(field), left_(frame_budget) {
        found_.nearest = shoot(HIGHEST_SPEED, FAVOURITE_ANGLE, FLIGHT_FRAME_LIMIT);
    }

    bool spent() const { return left_ <= 0; }
    bool hit_found() const { return found_.hit.has_value(); }
    bool quick_hit_found() const { return hit_found() && found_.hit->end.frames < LONG_FLIGHT; }
    bool any_unfinished() const { return unfinished_; }

    // Every `speed_step` speeds along `angle`, each crossing of the target bisected.
    void sweep(int angle, int speed_step, int frame_limit) {
        shot previous = shoot(0, angle, frame_limit);
        for (int speed = speed_step; !spent(); speed += speed_step) {
            const shot next = shoot(std::min(speed, HIGHEST_SPEED), angle, frame_limit);
            if (finished(previous) && finished(next) &&
                beyond_target(previous) != beyond_target(next)) {
                bisect(previous, next, frame_limit);
            }
            if (next.speed == HIGHEST_SPEED) {
                break;
            }
            previous = next;
        }
    }

    search_result result(long budget) {
        found_.frames = budget - left_;
        return found_;
    }

    // Every speed from the fastest down to half of it: a fast ball near the
    // horizontal travels so far in one frame that where it lands jumps with
    // each speed, and no pair of speeds a step apart can be bisected.
    void every_fast_speed(int angle) {
        for (int speed = HIGHEST_SPEED; speed >= HIGHEST_SPEED / 2 && !spent(); --speed) {
            shoot(speed, angle, LONG_FLIGHT);
        }
    }

  private:
    shot shoot(int speed, int angle, int frame_limit) {
        shot tried;
        tried.speed = speed;
        tried.angle = angle;
        tried.end = fly(field_, speed, angle, frame_limit, flight_kind::search);
        left_ -= tried.end.simulated;
        note(tried);
        return tried;
    }

    void note(const shot &tried) {
        switch (tried.end.result) {
        case outcome::hit:
            if (!found_.hit || tried.end.frames < found_.hit->end.frames) {
                found_.hit = tried;
            }
            break;
        case outcome::unfinished:
            unfinished_ = true;
            break;
        default:
            if (rank_of_miss(tried.end) < rank_of_miss(found_.nearest.end)) {
                found_.nearest = tried;
            }
            break;
        }
    }

    // Narrows two speeds whose ends lie on either side of the target down to
    // neighbours, or until one of the speeds between them hits.
    void bisect(shot low, shot high, int frame_limit) {
        const bool rising = beyond_target(high);
        while (high.speed - low.speed > 1 && !spent()) {
            const shot middle = shoot((low.speed + high.speed) / 2, low.angle, frame_limit);
            if (!finished(middle) || middle.end.result == outcome::hit) {
                return;
            }
            if (beyond_target(middle) == rising) {
                high = middle;
            } else {
                low = middle;
            }
        }
    }

    const turn_field &field_;
    long left_;
    search_result found_;
    bool unfinished_ = false;
};

// Forward and upward first (from flat to steep), then forward and downward,
// then backward.
const std::array<int, 360> &angles_in_order() {
    static const std::array<int, 360> order = [] {
        std::array<int, 360> angles{};
        int index = 0;
        for (int angle = 0; angle < 90; ++angle) {
            angles[index++] = angle;
        }
        for (int angle = 359; angle >= 270; --angle) {
            angles[index++] = angle;
        }
        for (int angle = 90; angle < 270; ++angle) {
            angles[index++] = angle;
        }
        return angles;
    }();
    return order;
}

} // namespace

search_result search_shots(const turn_field &field, long frame_budget) {
    searcher search(field, frame_budget);
    for (const round_of_search &round : ROUNDS) {
        const bool long_round = round.frame_limit > LONG_FLIGHT;
        // A hit that hangs in the air until the cap ends a short round too:
        // the next short round looks for a quicker one.
        if (search.spent() || (search.hit_found() && (long_round || search.quick_hit_found()))) {
            break;
        }
        if (long_round && !search.any_unfinished()) {
            break;
        }
        if (round.fast_and_flat) {
            for (int angle = 360; angle >= LOWEST_FAST_ANGLE && !search.spent(); --angle) {
                search.every_fast_speed(angle % 360);
            }
            continue;
        }
        for (int index = 0; index < 360 && !search.spent(); index += round.angle_step) {
            search.sweep(angles_in_order()[static_cast<std::size_t>(index)], round.speed_step,
                         round.frame_limit);
        }
    }
    return search.result(frame_budget);
}

shot best_shot(const turn_field &field, long frame_budget) {
    const search_result found = search_shots(field, frame_budget);
    return found.hit ? *found.hit : found.nearest;
}

} // namespace computer
