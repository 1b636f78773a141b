// The random generator's state, and a way for tests to choose the draws.
#pragma once

#include <functional>

namespace pc {

// While set, rand() returns what `source` gives instead of the generator.
void override_rand(std::function<int()> source);
void restore_rand();

} // namespace pc
