// Whole matches of two computers on fields chosen for how hard they are: no
// hit for either side, hits only flat, downward or at no gravity, a way that
// only digging opens. Every match ends; hard's first shot hits where a hit
// exists.
#include "support/child_process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a case demands beyond a clean end of the match: one turn and one point, a typed 999 and no
// points, a point after more than two turns, or nothing more.
enum class expect { first_shot_hits, given_up, hit_after_digging, ends };

// The four numbers are typed into the setup dialogue in this order, while `time` and `level` go on
// the command line. The cases that count points all play a single fall, which is why they expect a
// sum of 0 or 1.
struct field_case {
    const char *what;
    long time;
    int gravity, drag, windset, falls;
    const char *level;
    expect outcome;
};

// Each description holds for its whole row only. Changing the time, a setting or the level plays
// another match, and the expected outcome has to be found again.
const field_case CASES[] = {
    {"no hit for either side", 53494, 30, 67, 2, 1, "hard", expect::given_up},
    {"no hit for either side, no gravity", 15154, 0, 57, 2, 1, "easy", expect::given_up},
    {"nine falls, the second without a hit", 12502, 7, 18, 2, 9, "hard", expect::ends},
    {"a flat shot hits", 22846, 2, 36, 2, 1, "hard", expect::first_shot_hits},
    {"a flat shot hits, heavy gravity", 23552, 73, 76, 1, 1, "hard", expect::first_shot_hits},
    {"a downward shot hits, little gravity", 35172, 1, 78, 0, 1, "hard", expect::first_shot_hits},
    {"no gravity, no drag, no wind", 4001, 0, 0, 0, 1, "hard", expect::first_shot_hits},
    {"a way that digging opens", 32365, 17, 68, 2, 1, "normal", expect::hit_after_digging},
};

// Lines must match in full; a line that merely starts with `line` is not counted.
int count_of(const std::vector<std::string> &lines, const std::string &line) {
    int count = 0;
    for (const std::string &each : lines) {
        count += each == line ? 1 : 0;
    }
    return count;
}

// The points of both players on the end screen.
int points(const std::vector<std::string> &lines) {
    int sum = 0;
    for (const std::string prefix : {"outtextxy 500 100 \"", "outtextxy 500 200 \""}) {
        for (const std::string &line : lines) {
            if (line.rfind(prefix, 0) == 0) {
                // The prefix ends with the opening quote, so the next character is the score's
                // first digit: a line ending in "1" adds '1' - '0' = 1. One digit is enough for up
                // to nine falls.
                sum += line[prefix.size()] - '0';
                // Only the first line for each player counts; a second one with the same prefix
                // would add its score again.
                break;
            }
        }
    }
    return sum;
}

// The keys 9 9 9 typed in a row: the speed that gives a fall up.
bool gave_up(const std::vector<std::string> &lines) {
    int nines = 0;
    for (const std::string &line : lines) {
        if (line.rfind("getch ", 0) == 0) {
            // 57 is the character code of '9'. Another key sets the count back, so 9 9 5 9 does
            // not pass, while trace lines other than getch leave the count alone.
            nines = line == "getch 57" ? nines + 1 : 0;
            if (nines == 3) {
                return true;
            }
        }
    }
    return false;
}

TEST(ComputerMatch, EndsOnEveryKindOfField) {
    for (const field_case &row : CASES) {
        test_support::scratch_directory dir;
        // 'x' passes the title and the first 'n' declines the instructions; the last 'n' declines
        // another match. The first row becomes xn30, 67, 2 and 1, with ENTER after each number,
        // then n.
        const std::string settings = "xn" + std::to_string(row.gravity) + "\r" +
                                     std::to_string(row.drag) + "\r" + std::to_string(row.windset) +
                                     "\r" + std::to_string(row.falls) + "\rn";
        const auto result = test_support::run_headless_binary(
            {"--computer", "both", "--level", row.level, "--time", std::to_string(row.time),
             "--keys", settings, "--trace", "-"},
            dir.path());
        ASSERT_EQ(result.status, 0) << row.what << ": " << result.err;
        const std::vector<std::string> lines = test_support::split_lines(result.out);
        ASSERT_FALSE(lines.empty()) << row.what;
        EXPECT_EQ(lines.back(), "end return") << row.what << ": the match ended";
        // The speed prompt is printed once a turn, so its lines count the turns of both sides
        // together.
        const int turns = count_of(lines, "printf \" SPEED: \"");
        switch (row.outcome) {
        case expect::first_shot_hits:
            EXPECT_EQ(turns, 1) << row.what;
            EXPECT_EQ(points(lines), 1) << row.what;
            break;
        case expect::given_up:
            // A fall that is given up scores for nobody, so the typed nines and the empty score
            // are checked together.
            EXPECT_TRUE(gave_up(lines)) << row.what;
            EXPECT_EQ(points(lines), 0) << row.what;
            break;
        case expect::hit_after_digging:
            // Three turns or more show that the opening shots did not already score.
            EXPECT_GT(turns, 2) << row.what;
            EXPECT_EQ(points(lines), 1) << row.what;
            break;
        case expect::ends:
            break;
        }
    }
}

} // namespace
