// The computer player's decisions at its speed prompt: the level sets how
// well it aims, and within a fall each shot corrects the miss of the last.
#pragma once

#include "computer/aim.h"
#include "computer/generator.h"

#include <optional>
#include <string_view>

namespace computer {

enum class level { easy, normal, hard };

std::optional<level> level_named(std::string_view name);

class aimer {
  public:
    aimer(level skill, std::uint64_t seed) : skill_(skill), random_(seed) {}

    // The speed and angle to type for `shooter` (0 left, 1 right) on the
    // field the view shows.
    aim decide(const gameview &view, int shooter);

  private:
    level skill_;
    generator random_;
    int fall_ = 0;
    int shots_ = 0; // shots so far in this fall
    int last_miss_ = 0;
};

} // namespace computer
