// The recorder and the playback as key sources: what is recorded is each key
// with the clock when it was taken, and a playback gives each key when its
// position reaches the key's time, at every speed, paused, or racing.
#include "record/playback.h"
#include "record/recorder.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Keys that are there when the test says.
class typed_keys final : public pc::key_source {
  public:
    std::optional<int> poll(long) override {
        if (keys.empty()) {
            return std::nullopt;
        }
        const int code = keys.front();
        keys.pop_front();
        return code;
    }
    bool ended() const override { return keys.empty() && finished; }
    std::deque<int> keys;
    bool finished = false;
};

TEST(Recorder, NotesEachKeyWithTheClockWhenItWasTaken) {
    typed_keys typed;
    record::recorder recorder(typed);
    EXPECT_EQ(recorder.poll(5), std::nullopt);
    typed.keys = {'a', 300};
    EXPECT_EQ(recorder.poll(40), 'a');
    EXPECT_EQ(recorder.poll(41), 300);
    EXPECT_FALSE(recorder.ended());
    typed.finished = true;
    EXPECT_TRUE(recorder.ended());
    const std::vector<record::recorded_key> expected = {{40, 'a'}, {41, 300 & 0xFF}};
    EXPECT_EQ(recorder.keys(), expected);
}

// When each key of {100 'a', 250 'b', 250 'c', 1000 'd'} comes out of a
// playback polled every millisecond, with the speed changed at `change_ms`.
struct pace_case {
    const char *name;
    long change_ms;
    double speed; // 0: stands still; < 0: the race
    std::vector<long> taken_at;
};

class PlaybackPace : public testing::TestWithParam<pace_case> {};

TEST_P(PlaybackPace, GivesEachKeyWhenItsTimeComes) {
    record::playback played({{100, 'a'}, {250, 'b'}, {250, 'c'}, {1000, 'd'}});
    std::vector<long> taken_at;
    for (long now = 0; now <= 3000 && !played.ended(); ++now) {
        if (now == GetParam().change_ms) {
            if (GetParam().speed < 0) {
                played.fastest(now);
            } else {
                played.set_speed(now, GetParam().speed);
            }
        }
        const long due = played.next_due_ms();
        while (const std::optional<int> key = played.poll(now)) {
            EXPECT_LE(due, now) << "a key came before it was due";
            taken_at.push_back(now);
            (void)key;
        }
    }
    EXPECT_EQ(taken_at, GetParam().taken_at);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, PlaybackPace,
    testing::Values(pace_case{"as_recorded", -1, 1, {100, 250, 250, 1000}},
                    pace_case{"double_from_200", 200, 2, {100, 225, 225, 600}},
                    pace_case{"half_from_0", 0, 0.5, {200, 500, 500, 2000}},
                    pace_case{"four_times_from_300", 300, 4, {100, 250, 250, 475}},
                    pace_case{"race_from_150", 150, -1, {100, 150, 150, 150}},
                    pace_case{"paused_at_200", 200, 0, {100}}),
    [](const testing::TestParamInfo<pace_case> &param) { return std::string(param.param.name); });

TEST(Playback, PausedHasNoDueTimeAndResumesWhereItStood) {
    record::playback played({{100, 'a'}, {300, 'b'}});
    played.set_speed(50, 0);
    EXPECT_EQ(played.next_due_ms(), -1);
    EXPECT_EQ(played.poll(5000), std::nullopt);
    played.set_speed(5000, 1);
    EXPECT_EQ(played.next_due_ms(), 5050);
    EXPECT_EQ(played.poll(5050), 'a');
}

TEST(Playback, AfterARaceGoesOnFromTheLastKeyGiven) {
    record::playback played({{100, 'a'}, {300, 'b'}, {900, 'c'}});
    played.fastest(0);
    EXPECT_EQ(played.poll(0), 'a');
    EXPECT_EQ(played.poll(0), 'b');
    played.set_speed(10, 1);
    EXPECT_EQ(played.next_due_ms(), 610) << "600 ms after the key at 300";
    EXPECT_FALSE(played.ended());
    EXPECT_EQ(played.poll(610), 'c');
    EXPECT_TRUE(played.ended());
}

} // namespace
