// Whole runs of skyhurlers-headless: the trace on standard output ending in
// the reason the run ended, keys delivered in order, numbered snapshots, and
// a replay of the recorded trace giving back the same picture.
#include "image/png_file.h"
#include "platform/trace_reader.h"
#include "support/child_process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using test_support::read_whole_file;
using test_support::run_headless_binary;
using test_support::split_lines;

// Gives what follows the name on each matching line, in trace order: for "getch", the line "getch
// 13" yields "13". The space in the prefix keeps a longer name that starts the same way from
// matching, and a line with the name alone is not found.
std::vector<std::string> lines_named(const std::vector<std::string> &lines,
                                     const std::string &name) {
    std::vector<std::string> found;
    for (const std::string &line : lines) {
        if (line.rfind(name + " ", 0) == 0) {
            found.push_back(line.substr(name.size() + 1));
        }
    }
    return found;
}

// Fills `picture` for the caller to compare. It returns void because ASSERT_TRUE needs that, and a
// failed read leaves only this function: the calling test goes on.
void expect_screen_picture(const std::filesystem::path &path, image::rgba_picture &picture) {
    std::string error;
    bool has_palette = false;
    ASSERT_TRUE(image::read_png(path.string(), picture, error, &has_palette)) << error;
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    EXPECT_TRUE(has_palette);
}

TEST(HarnessRun, NoKeysEndsWithEndKeysOnStandardOutputAndAScreenshot) {
    test_support::scratch_directory dir;
    const test_support::child_result result = run_headless_binary(
        {"--time", "1", "--keys", "", "--trace", "-", "--screenshot", "t.png"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = split_lines(result.out);
    ASSERT_FALSE(lines.empty());
    // The reason for the end must be the very last line, after every call of the game.
    EXPECT_EQ(lines.back(), "end keys");
    EXPECT_TRUE(lines_named(lines, "getch").empty()) << "there were no keys to take";
    // The value given with --time is what the game must see at each time call, so the run does not
    // depend on the real clock. A trace without such calls passes too.
    for (const std::string &seconds : lines_named(lines, "time")) {
        EXPECT_EQ(seconds, "1");
    }
    std::vector<pc::replay_call> calls;
    std::string error;
    // Standard output must hold nothing but the trace, since the whole of it, with its "end" line,
    // has to parse.
    EXPECT_TRUE(pc::parse_trace(result.out, calls, &error)) << error;
    image::rgba_picture picture;
    expect_screen_picture(dir.path() / "t.png", picture);
}

struct keys_case {
    std::vector<std::string> arguments;
    std::string key_file_bytes; // written to keys.bin first when not empty
    std::vector<int> codes;
};

// Each case is one way of handing keys to the binary, paired with the codes the game should take
// from it.
class HarnessKeys : public testing::TestWithParam<keys_case> {};

TEST_P(HarnessKeys, ReachTheGameInOrder) {
    test_support::scratch_directory dir;
    if (!GetParam().key_file_bytes.empty()) {
        test_support::write_whole_file(dir.path() / "keys.bin", GetParam().key_file_bytes);
    }
    std::vector<std::string> arguments = GetParam().arguments;
    // The case supplies only the key options; the fixed time and the trace file are common to them
    // all.
    arguments.insert(arguments.end(), {"--time", "1", "--trace", "run.trace"});
    const test_support::child_result result = run_headless_binary(arguments, dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = split_lines(read_whole_file(dir.path() / "run.trace"));
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> taken = lines_named(lines, "getch");
    // The game may return before it has taken every key, so fewer are allowed but more are not.
    // The bound also keeps the index into `codes` below in range.
    ASSERT_LE(taken.size(), GetParam().codes.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i], std::to_string(GetParam().codes[i])) << "key " << i;
    }
    // Ending for lack of keys means that each one was taken; otherwise the game must have returned
    // by itself.
    if (lines.back() == "end keys") {
        EXPECT_EQ(taken.size(), GetParam().codes.size());
    } else {
        EXPECT_EQ(lines.back(), "end return");
    }
}

using namespace std::string_literals;

// The raw strings pass the backslashes through to the binary, which decodes them: \x00, \xff, \e,
// \\, \b and \t become 0, 255, 27, 92, 8 and 9. In the file case the bytes arrive as they are, and
// the s suffix keeps those after the leading zero byte; without it the string would be empty and
// keys.bin would not be written.
INSTANTIATE_TEST_SUITE_P(
    FromTheCommandLineAndAFile, HarnessKeys,
    testing::Values(keys_case{{"--keys", R"(n\r)"}, "", {'n', 13}},
                    keys_case{{"--keys", R"(\x00\xff\e\\\b\t)"}, "", {0, 255, 27, 92, 8, 9}},
                    keys_case{{"--keys-file", "keys.bin"}, "\0\xff\r a"s, {0, 255, 13, 32, 97}}));

TEST(HarnessRun, SnapshotsAreNumberedOnePerKeyWaitIncludingTheLast) {
    test_support::scratch_directory dir;
    const test_support::child_result result =
        run_headless_binary({"--time", "1", "--keys", R"(n\r)", "--trace", "run.trace", "--snap",
                             "snaps/deep", "--screenshot", "end.png"},
                            dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = split_lines(read_whole_file(dir.path() / "run.trace"));
    ASSERT_FALSE(lines.empty());
    // When the keys run out, the game was still waiting for one more, and that wait has a snapshot
    // but no getch line. If both keys of "n\r" are taken and the run ends this way, there are 2 +
    // 1 = 3 snapshots.
    const bool keys_ran_out = lines.back() == "end keys";
    const std::size_t waits = lines_named(lines, "getch").size() + (keys_ran_out ? 1 : 0);

    std::vector<std::string> names;
    // Neither "snaps" nor "deep" exists beforehand, so the run has to create both levels; the
    // iterator throws if it did not.
    for (const auto &entry : std::filesystem::directory_iterator(dir.path() / "snaps" / "deep")) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order. Names padded to the same width sort in number
    // order.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), waits);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Numbers start at 1 and are padded to four digits: 7 gives "0007.png" and 12 gives
        // "0012.png". The min keeps the unsigned subtraction from wrapping once a number has more
        // than four digits.
        const std::string number = std::to_string(i + 1);
        EXPECT_EQ(names[i],
                  std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number + ".png");
        image::rgba_picture picture;
        expect_screen_picture(dir.path() / "snaps" / "deep" / names[i], picture);
    }
    // Only a run that ended at a key wait has a snapshot of its final screen; after "end return"
    // the game may have drawn more since the last one.
    if (keys_ran_out && !names.empty()) {
        image::rgba_picture last;
        image::rgba_picture end;
        expect_screen_picture(dir.path() / "snaps" / "deep" / names.back(), last);
        expect_screen_picture(dir.path() / "end.png", end);
        EXPECT_TRUE(last.pixels == end.pixels) << "the run ended at its last key wait";
    }
}

TEST(HarnessRun, ReplayingTheRecordedTraceGivesTheSamePictureAndDrawingCalls) {
    test_support::scratch_directory dir;
    const test_support::child_result recorded =
        run_headless_binary({"--time", "1994", "--keys", R"(xnAda\rBob\r)", "--trace", "run.trace",
                             "--screenshot", "run.png"},
                            dir.path());
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    // The replay gets no time and no keys: whatever it draws comes from the recorded trace. It
    // writes a trace of its own, to be compared with the first.
    const test_support::child_result replayed = run_headless_binary(
        {"--replay", "run.trace", "--screenshot", "replay.png", "--trace", "replay.trace"},
        dir.path());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "");

    image::rgba_picture run_picture;
    image::rgba_picture replay_picture;
    expect_screen_picture(dir.path() / "run.png", run_picture);
    expect_screen_picture(dir.path() / "replay.png", replay_picture);
    EXPECT_TRUE(run_picture.pixels == replay_picture.pixels);

    std::vector<pc::replay_call> run_calls;
    std::vector<pc::replay_call> replay_calls;
    std::string error;
    ASSERT_TRUE(pc::parse_trace(read_whole_file(dir.path() / "run.trace"), run_calls, &error));
    ASSERT_TRUE(
        pc::parse_trace(read_whole_file(dir.path() / "replay.trace"), replay_calls, &error));
    // The loop indexes both lists by the same number, so a difference in length has to stop the
    // test here.
    ASSERT_EQ(replay_calls.size(), run_calls.size());
    for (std::size_t i = 0; i < run_calls.size(); ++i) {
        // Parsed calls are compared instead of the raw text, so that a failure names the call and
        // the part of it that differs.
        EXPECT_EQ(replay_calls[i].kind, run_calls[i].kind) << "call " << i;
        EXPECT_EQ(replay_calls[i].numbers, run_calls[i].numbers) << "call " << i;
        EXPECT_EQ(replay_calls[i].text, run_calls[i].text) << "call " << i;
    }
}

} // namespace
