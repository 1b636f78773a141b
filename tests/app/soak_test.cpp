// Two hundred matches in a row through the harness binary: the memory stays
// flat, and every match ends with scores that add up to its falls that ended
// in a hit.
#include "support/child_process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Gravity 99 without drag or wind: a shot of speed 0 drops onto the firing
// launcher (a hit, the point to the other player); speed 998 at angle 180
// leaves the screen behind the firing launcher at once (a miss).
const std::string SETUP = " nAl\rBo\rx99\r0\r0\r3\rx";
const std::string MISS = "998\r180\r";
const std::string HIT = "0\r0\r";
const std::string ABANDON = "999\r0\r";
// Three falls: two misses then a hit; abandoned; a miss then a hit. Then the
// key that ends each fall, and the key that ends the end screen.
const std::string MATCH = MISS + MISS + HIT + "x" + ABANDON + "x" + MISS + HIT + "x" + "x";
constexpr int HITS_PER_MATCH = 2;

// Plays `matches` matches, answering "y" and "y" between them and "n" at the end.
std::string soak_keys(int matches) {
    std::string keys = SETUP;
    for (int match = 1; match <= matches; ++match) {
        keys += MATCH + (match < matches ? "yy" : "n");
    }
    return keys;
}

// Freed memory waits in AddressSanitizer's quarantine, which would look like
// growth; the quarantine is turned off for the measured child.
std::string sanitizer_settings() {
    const char *inherited = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (inherited != nullptr ? inherited : "") +
           ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}

struct soak_run {
    test_support::child_result child;
    std::filesystem::path trace;
};

soak_run play_matches(const test_support::scratch_directory &place, int matches) {
    const std::string name = std::to_string(matches);
    test_support::write_whole_file(place.path() / ("keys" + name), soak_keys(matches));
    soak_run run;
    run.trace = place.path() / ("trace" + name);
    run.child = test_support::run_headless_binary(
        {"--time", "3", "--keys-file", "keys" + name, "--trace", run.trace.string()}, place.path(),
        {sanitizer_settings()});
    return run;
}

struct match_tally {
    int matches = 0;
    int mismatched = 0; // matches whose scores do not add up to their hits
    int total_score = 0;
    std::string first_mismatch;
};

// The victory taunt stands at (320, 240) once per hit; the end screen writes
// the two one-digit scores at (500, 100) and (500, 200).
match_tally tally_matches(const std::filesystem::path &trace) {
    std::ifstream in(trace);
    match_tally tally;
    int hits = 0;
    int upper_score = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("outtextxy 320 240 ", 0) == 0) {
            ++hits;
        } else if (line.rfind("outtextxy 500 100 \"", 0) == 0 && line.size() == 21) {
            upper_score = line[19] - '0';
        } else if (line.rfind("outtextxy 500 200 \"", 0) == 0 && line.size() == 21) {
            const int lower_score = line[19] - '0';
            ++tally.matches;
            tally.total_score += upper_score + lower_score;
            if (upper_score + lower_score != hits) {
                ++tally.mismatched;
                if (tally.first_mismatch.empty()) {
                    tally.first_mismatch = "match " + std::to_string(tally.matches) + ": " +
                                           std::to_string(upper_score) + " + " +
                                           std::to_string(lower_score) + " points, " +
                                           std::to_string(hits) + " hits";
                }
            }
            hits = 0;
            upper_score = -1;
        }
    }
    return tally;
}

TEST(Soak, TwoHundredMatchesKeepMemoryFlatAndEveryScoreAddsUp) {
    test_support::scratch_directory place;
    const soak_run ten = play_matches(place, 10);
    const soak_run many = play_matches(place, 200);

    RecordProperty("peak_resident_kb_after_10", static_cast<int>(ten.child.peak_resident_kb));
    RecordProperty("peak_resident_kb_after_200", static_cast<int>(many.child.peak_resident_kb));
    ASSERT_EQ(ten.child.status, 0) << ten.child.err;
    ASSERT_EQ(many.child.status, 0) << many.child.err;
    EXPECT_LE(many.child.peak_resident_kb * 10, ten.child.peak_resident_kb * 11)
        << "peak resident memory: " << ten.child.peak_resident_kb << " KB after 10 matches, "
        << many.child.peak_resident_kb << " KB after 200";

    for (const soak_run *run : {&ten, &many}) {
        const match_tally tally = tally_matches(run->trace);
        const int matches = run == &ten ? 10 : 200;
        EXPECT_EQ(tally.matches, matches);
        EXPECT_EQ(tally.mismatched, 0) << tally.first_mismatch;
        EXPECT_EQ(tally.total_score, matches * HITS_PER_MATCH);
    }
}

} // namespace
