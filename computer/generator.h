// The computer player's own random numbers, apart from the game's: a
// 32-bit permuted congruential generator, the same on every machine.
#pragma once

#include <cstdint>

namespace computer {

class generator {
  public:
    explicit generator(std::uint64_t seed) : state_(seed * 2 + 1) { next(); }

    std::uint32_t next() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rotation = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
    }

    // A whole number from low to high, both included.
    int between(int low, int high) {
        const auto span = static_cast<std::uint32_t>(high - low) + 1u;
        return low + static_cast<int>(next() % span);
    }

    // Near-normal, mean 0 and spread 1: the sum of four uniform numbers,
    // plain arithmetic so that every machine gets the same value.
    double spread() {
        double sum = 0.0;
        for (int draw = 0; draw < 4; ++draw) {
            sum += static_cast<double>(next()) / 4294967296.0;
        }
        return (sum - 2.0) * 1.7320508075688772;
    }

  private:
    std::uint64_t state_;
};

} // namespace computer
