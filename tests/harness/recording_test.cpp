// Match files through the harness: a run kept with --record and played again
// with --match gives the same trace byte for byte and the same file again;
// a match file that cannot be played is refused before the game starts.
#include "record/match_file.h"
#include "record/match_format.h"
#include "support/child_process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::read_whole_file;
using test_support::run_headless_binary;

// Title, no instructions, names, gravity 99, drag 0, no wind, two falls.
const std::string two_falls = R"(xnAda\rBob\r 99\r0\r0\r2\r 0\r0\r  0\r0\r  n)";

// One scripted run. The test appends its own --trace and --record to `arguments`, so a case must
// not bring either.
struct recording_case {
    // Becomes the end of the test's name through the lambda below, so it must be unique and made
    // of letters, digits and underscores.
    const char *name;
    std::vector<std::string> arguments; // the scripted run
};

class RecordThenMatch : public testing::TestWithParam<recording_case> {};

// The second run is given none of the case's arguments: clock, keys, gaps and computer player can
// come only from a.skym. If the recording left one out, the trace or the second recording would
// differ.
TEST_P(RecordThenMatch, GivesTheSameTraceAndTheSameFile) {
    test_support::scratch_directory dir;
    std::vector<std::string> recording = GetParam().arguments;
    // These names are relative, and the files are later read under dir.path(), the directory
    // handed to the run.
    recording.insert(recording.end(), {"--trace", "a.trace", "--record", "a.skym"});
    const test_support::child_result first = run_headless_binary(recording, dir.path());
    // Stops here on failure, because without a.skym the second run has nothing to play.
    ASSERT_EQ(first.status, 0) << first.err;

    const test_support::child_result again = run_headless_binary(
        {"--match", "a.skym", "--trace", "b.trace", "--record", "b.skym"}, dir.path());
    ASSERT_EQ(again.status, 0) << again.err;
    const std::string trace = read_whole_file(dir.path() / "a.trace");
    // Two empty traces would compare equal on the next line and prove nothing.
    ASSERT_FALSE(trace.empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(trace == read_whole_file(dir.path() / "b.trace"));
    EXPECT_TRUE(read_whole_file(dir.path() / "a.skym") == read_whole_file(dir.path() / "b.skym"))
        << "the match played again is recorded with the same times";
}

// The cases differ in where the keys end: at the end of the match, in the middle of the names,
// with some left over, or with none at all. The last case gives no --time, so its clock value is
// known only from the recording.
INSTANTIATE_TEST_SUITE_P(
    Runs, RecordThenMatch,
    testing::Values(
        recording_case{"whole_match", {"--time", "5", "--keys", two_falls}},
        recording_case{"paced_keys", {"--time", "77", "--keys", two_falls, "--key-gap", "250"}},
        recording_case{"keys_run_out_mid_dialogue", {"--time", "-3", "--keys", R"(xnAd\b\bEve)"}},
        recording_case{"keys_left_when_the_game_returns",
                       {"--time", "9", "--keys", two_falls + "unused keys"}},
        recording_case{"no_keys", {"--time", "0", "--keys", ""}},
        // The match keeps the computer player's keys too: it plays without one.
        recording_case{
            "computer_player",
            {"--time", "5", "--keys", R"(xnAda\r 99\r0\r0\r1\r 0\r0\r  n)", "--computer", "2"}},
        recording_case{"real_clock", {"--keys", "x"}}),
    [](const testing::TestParamInfo<recording_case> &param) {
        return std::string(param.param.name);
    });

// Reads the recording back through load_match rather than by playing it, so that wrong contents
// show even if a replay would repeat them.
TEST(RecordedMatch, HoldsTheClockAndEveryKeyTakenAtItsVirtualTime) {
    test_support::scratch_directory dir;
    const test_support::child_result run =
        run_headless_binary({"--time", "1994", "--keys", R"(xnAda\rBob\r unused)", "--key-gap",
                             "100", "--record", "m.skym"},
                            dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    record::match played;
    std::string error;
    ASSERT_TRUE(record::load_match((dir.path() / "m.skym").string(), played, error)) << error;
    EXPECT_EQ(played.clock_value, 1994);
    EXPECT_EQ(played.game_version, record::GAME_VERSION);
    std::string codes;
    // Joins the key codes into one string, so that the order of the keys is checked along with
    // their values.
    for (const record::recorded_key &key : played.keys) {
        codes += static_cast<char>(key.code);
    }
    // The game waits for its settings after the names: the rest were never taken.
    EXPECT_EQ(codes.substr(0, 10), "xnAda\rBob\r");
    // keys[0] is read next, and the loop after it needs at least one pair to compare.
    ASSERT_GE(played.keys.size(), 2u);
    EXPECT_EQ(played.keys[0].at_ms, 100) << "typed 100 ms into the title screen";
    // The gap is a lower bound: a key may be taken later than 100 ms after the one before, but not
    // sooner.
    for (std::size_t i = 1; i < played.keys.size(); ++i) {
        EXPECT_GE(played.keys[i].at_ms - played.keys[i - 1].at_ms, 100) << i;
    }
}

// One unplayable file: its whole contents and a piece of text that the refusal must contain.
struct bad_match_case {
    const char *name;
    std::string bytes;
    std::string message_part;
};

// The bytes of a well-formed match with a single key, x at 0 ms. Only the version varies, so a
// refusal of the uncut bytes can be put down to that.
std::string match_of_version(const std::string &version) {
    record::match played;
    played.game_version = version;
    played.keys = {{0, 'x'}};
    return record::encode_match(played);
}

class BadMatchFile : public testing::TestWithParam<bad_match_case> {};

// Checks the refusal from outside the program: exit status 2, nothing on standard output, one line
// on standard error and no trace file.
TEST_P(BadMatchFile, IsRefusedWithOneLineAndNothingPlayed) {
    test_support::scratch_directory dir;
    test_support::write_whole_file(dir.path() / "m.skym", GetParam().bytes);
    const test_support::child_result result = run_headless_binary(
        {"--match", "m.skym", "--trace", "t.trace", "--gif", "t.gif"}, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    const std::vector<std::string> lines = test_support::split_lines(result.err);
    // Must stop the test when it fails, since lines[0] is read below.
    ASSERT_EQ(lines.size(), 1u) << result.err;
    // rfind with position 0 looks only at the start of the line, so this asks whether the line
    // begins with the program's and the file's name.
    EXPECT_EQ(lines[0].rfind("skyhurlers-headless: m.skym: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().message_part), std::string::npos) << lines[0];
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "t.trace")) << "refused before the run";
}

// "truncated" keeps the first 7 bytes of a match that is otherwise playable, so it gets past the
// "not a match file" answer that the empty and garbage files receive. "too_big" is 1048576 + 100
// zero bytes and must be refused for its size, not its contents.
INSTANTIATE_TEST_SUITE_P(
    Files, BadMatchFile,
    testing::Values(bad_match_case{"empty", "", "not a match file"},
                    bad_match_case{"garbage", std::string(300, '\x9c'), "not a match file"},
                    bad_match_case{"truncated", match_of_version(record::GAME_VERSION).substr(0, 7),
                                   "ends inside"},
                    bad_match_case{"another_game_version", match_of_version("0.9"), "version 0.9"},
                    bad_match_case{"too_big", std::string((1 << 20) + 100, '\0'),
                                   "more than a match"}),
    [](const testing::TestParamInfo<bad_match_case> &param) {
        return std::string(param.param.name);
    });

} // namespace
