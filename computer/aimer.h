// The computer player's decisions at its speed prompt: the level sets how
// well it aims, within a fall each shot corrects the error of the last, and
// every level gives a fall up by the same rule.
#pragma once

#include "computer/aim.h"
#include "computer/generator.h"
#include "computer/giving_up.h"

#include <optional>
#include <string_view>

namespace computer {

enum class level { easy, normal, hard };

std::optional<level> level_named(std::string_view name);

class aimer {
  public:
    aimer(level skill, std::uint64_t seed) : skill_(skill), random_(seed) {}

    // The speed and angle to type for `shooter` (0 left, 1 right) on the
    // field the view shows; the speed GIVE_UP_SPEED gives the fall up.
    shot decide(const gameview &view, int shooter);

  private:
    shot with_errors(const turn_field &field, const shot &sensible);

    level skill_;
    generator random_;
    giving_up giving_up_;
    int fall_ = 0;
    int shots_ = 0;            // shots so far in this fall
    double power_error_ = 0.0; // the last shot's, a fraction of the speed
    double aim_error_ = 0.0;   // the last shot's, in degrees
};

} // namespace computer
