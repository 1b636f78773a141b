// A person aims around a sensible shot (the one hard takes) and misses by a
// little too much or too little power and a few degrees of aim; each next
// shot keeps a part of the last error and adds a smaller fresh one, and after
// a few shots the person has it. A shot that would leave the field is never
// chosen: its error is halved until it stays on. Hard has no errors.
#include "computer/aimer.h"

#include <algorithm>
#include <cmath>

namespace computer {

namespace {

struct error_model {
    double first_power; // spread of the first shot's power error, fraction of the speed
    double first_aim;   // spread of the first shot's aim error, degrees
    double kept;        // part of the last error the next shot still makes
    double fading;      // each later shot's fresh spread, times the one before
    int sure_after;     // shots in a fall after which the aim has no error
};

// Tuned on the benchmark's tuning fields (not those it reports on): normal
// hits within three shots in about nine falls of ten, easy within six in
// about half.
constexpr error_model NORMAL = {0.018, 1.2, 0.25, 0.5, 6};
constexpr error_model EASY = {0.25, 12.0, 0.6, 0.75, 12};

// Halvings of an error that would send the ball off the field.
constexpr int TAMINGS = 4;

int whole(double value) { return static_cast<int>(std::lround(value)); }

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

shot aimer::decide(const gameview &view, int shooter) {
    if (view.fall != fall_) {
        fall_ = view.fall;
        shots_ = 0;
        power_error_ = 0.0;
        aim_error_ = 0.0;
        giving_up_.new_fall();
    }
    const turn_field field = field_for(view, shooter);
    const search_result own = search_shots(field);
    search_result other;
    if (!own.hit) {
        other = search_shots(field_for(view, 1 - shooter), LOOK_BUDGET);
    }
    if (giving_up_.now(own, other) && !digging_opens_a_way(view, shooter, own.nearest)) {
        shot give_up;
        give_up.speed = GIVE_UP_SPEED;
        return give_up;
    }
    const shot sensible = own.hit ? *own.hit : own.nearest;
    if (skill_ == level::hard) {
        return sensible;
    }
    return with_errors(field, sensible);
}

shot aimer::with_errors(const turn_field &field, const shot &sensible) {
    const error_model &model = skill_ == level::normal ? NORMAL : EASY;
    const double fresh = shots_ >= model.sure_after ? 0.0 : std::pow(model.fading, shots_);
    const double kept = shots_ == 0 || shots_ >= model.sure_after ? 0.0 : model.kept;
    power_error_ = kept * power_error_ + fresh * model.first_power * random_.spread();
    aim_error_ = kept * aim_error_ + fresh * model.first_aim * random_.spread();
    ++shots_;
    double power = power_error_;
    double aim = aim_error_;
    for (int taming = 0; taming <= TAMINGS; ++taming) {
        shot tried;
        tried.speed = std::clamp(whole(sensible.speed * (1.0 + power)), 0, HIGHEST_SPEED);
        tried.angle = ((sensible.angle + whole(aim)) % 360 + 360) % 360;
        tried.end = fly(field, tried.speed, tried.angle);
        const bool stays = !tried.end.off_field && tried.end.result != outcome::own_goal;
        if (stays || (sensible.end.off_field && tried.end.result != outcome::own_goal)) {
            return tried;
        }
        power /= 2.0;
        aim /= 2.0;
    }
    return sensible;
}

} // namespace computer
