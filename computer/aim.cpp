// The computer player's aim. Along one angle the landing moves away from the
// shooter as the speed grows, in jumps where a hill is cleared: a bisection
// over the speeds finds where it passes the goal. Angles are tried from the
// favourite outward; when none gives a hit, the angles are tried again speed
// by speed in small steps, for the landings that go back and forth.
#include "computer/aim.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace computer {

namespace {

constexpr int UPWARD_LAST = 89;
// Speeds this far apart are tried along an angle once bisection found no hit.
constexpr int SCAN_STEP = 6;

// Forward and upward first, nearest 45 degrees first; then forward and
// downward (of use only under little gravity), then backward.
const std::vector<int> &angles_in_order() {
    static const std::vector<int> order = [] {
        std::vector<int> angles{FAVOURITE_ANGLE};
        for (int step = 1; step < FAVOURITE_ANGLE; ++step) {
            angles.push_back(FAVOURITE_ANGLE - step);
            if (FAVOURITE_ANGLE + step <= UPWARD_LAST) {
                angles.push_back(FAVOURITE_ANGLE + step);
            }
        }
        for (int angle = 359; angle >= 271; --angle) {
            angles.push_back(angle);
        }
        for (int angle = 90; angle <= 180; ++angle) {
            angles.push_back(angle);
        }
        return angles;
    }();
    return order;
}

// How much worse a shot is than a hit on the target's foot; an own goal is
// worse than any miss.
long badness(const trial &end) {
    if (end.result == outcome::own_goal) {
        return 1000000L;
    }
    const long distance = std::labs(end.miss);
    return end.result == outcome::hit ? distance : 1000L + distance;
}

class searcher {
  public:
    searcher(const range &field, long frame_budget) : field_(field), left_(frame_budget) {}

    bool spent() const { return left_ <= 0; }

    aim shoot(int speed, int angle) {
        aim tried;
        tried.speed = speed;
        tried.angle = angle;
        tried.result = fly(field_, speed, angle);
        left_ -= tried.result.frames;
        return tried;
    }

    // The speed at `angle` nearest `goal`, judged by `closer`, where the
    // landing passes the goal between the slowest and the fastest shot.
    template <typename Closer>
    aim along(int angle, int goal, Closer closer) {
        return narrowed(shoot(0, angle), shoot(HIGHEST_SPEED, angle), goal, closer);
    }

    // Every place along `angle` where the landing passes the goal, found from
    // speeds `step` apart: for landings that jump back and forth over hills.
    template <typename Closer>
    aim scanned(int angle, int goal, int step, Closer closer) {
        aim previous = shoot(0, angle);
        aim best = previous;
        for (int speed = step; !spent(); speed += step) {
            const aim next = shoot(std::min(speed, HIGHEST_SPEED), angle);
            const aim found = narrowed(previous, next, goal, closer);
            if (closer(found, best)) {
                best = found;
            }
            if (next.speed == HIGHEST_SPEED) {
                break;
            }
            previous = next;
        }
        return best;
    }

  private:
    static bool beyond(const aim &shot, int goal) { return shot.result.miss >= goal; }

    // Bisects the speeds between `low` and `high` when their landings lie on
    // either side of the goal; else the closer of the two.
    template <typename Closer>
    aim narrowed(aim low, aim high, int goal, Closer closer) {
        if (beyond(low, goal) != beyond(high, goal)) {
            const bool rising = beyond(high, goal);
            while (high.speed - low.speed > 1 && !spent()) {
                const aim middle = shoot((low.speed + high.speed) / 2, low.angle);
                if (beyond(middle, goal) == rising) {
                    high = middle;
                } else {
                    low = middle;
                }
            }
        }
        return closer(low, high) ? low : high;
    }

  private:
    const range &field_;
    long left_;
};

} // namespace

aim best_shot(const range &field, long frame_budget) {
    searcher search(field, frame_budget);
    const auto better = [](const aim &a, const aim &b) {
        return badness(a.result) < badness(b.result);
    };
    // The favourite angle is always searched, however small the budget: its
    // fastest shot flies far off, not onto the shooter.
    const std::vector<int> &angles = angles_in_order();
    aim best = search.along(angles.front(), 0, better);
    for (auto angle = angles.begin() + 1; angle != angles.end(); ++angle) {
        if (search.spent() || best.result.result == outcome::hit) {
            break;
        }
        const aim found = search.along(*angle, 0, better);
        if (better(found, best)) {
            best = found;
        }
    }
    for (const int angle : angles) {
        if (search.spent() || best.result.result == outcome::hit) {
            break;
        }
        const aim found = search.scanned(angle, 0, SCAN_STEP, better);
        if (better(found, best)) {
            best = found;
        }
    }
    return best;
}

aim shot_landing_at(const range &field, int angle, int miss, long frame_budget) {
    searcher search(field, frame_budget);
    return search.along(angle, miss, [miss](const aim &a, const aim &b) {
        const bool a_own = a.result.result == outcome::own_goal;
        const bool b_own = b.result.result == outcome::own_goal;
        if (a_own != b_own) {
            return b_own;
        }
        return std::abs(a.result.miss - miss) < std::abs(b.result.miss - miss);
    });
}

} // namespace computer
