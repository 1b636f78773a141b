// Reading a Hershey font in the .jhf text format: one glyph per record, codes
// 32 upward in file order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fontgen {

struct hershey_point {
    int x = 0; // units right of the glyph's centre
    int y = 0; // units below the glyph's centre
};

struct hershey_glyph {
    int left = 0;  // left bearing: where the pen stands when the glyph starts
    int right = 0; // right bearing: where the next glyph starts
    // Strokes as polylines; each stroke is drawn from point to point.
    std::vector<std::vector<hershey_point>> strokes;
};

// Throws std::runtime_error with a readable reason on any fault.
std::vector<hershey_glyph> read_jhf(const std::string &path);

} // namespace fontgen
