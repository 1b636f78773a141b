// Every bad command line and unusable file gives one line on standard error
// and status 2, before the game draws anything.
#include "support/child_process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::run_headless_binary;

// Only a piece of the message is fixed, so its wording can change as long as it still names the
// fault.
struct error_case {
    std::vector<std::string> arguments;
    std::string message_part; // a piece of the message that names the fault
};

class HarnessErrors : public testing::TestWithParam<error_case> {};

// Each case runs in a fresh directory that holds all the files below, whether or not it uses them,
// so a case can name them freely.
TEST_P(HarnessErrors, GiveOneLineOnStandardErrorAndStatusTwo) {
    test_support::scratch_directory dir;
    test_support::write_whole_file(dir.path() / "file.txt", "not a directory\n");
    test_support::write_whole_file(dir.path() / "bad.trace", "initgraph 0 \"\"\nsetcolor x\n");
    test_support::write_whole_file(dir.path() / "empty.trace", "");
    std::filesystem::create_directory(dir.path() / "used");
    // A numbered picture already in the folder makes it unusable for --snap.
    test_support::write_whole_file(dir.path() / "used" / "0007.png", "an earlier run's picture");

    const test_support::child_result result = run_headless_binary(GetParam().arguments, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    const std::vector<std::string> lines = test_support::split_lines(result.err);
    // This must stop the test when there is no line, because back() and lines[0] below need one.
    ASSERT_EQ(lines.size(), 1u) << result.err;
    EXPECT_EQ(result.err.back(), '\n');
    EXPECT_EQ(lines[0].rfind("skyhurlers-headless: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().message_part), std::string::npos) << lines[0];
}

// Where the value is empty the option's name is looked for, since a search for an empty string
// would succeed in any message. A repeated option is refused even with the same value, as with
// --key-gap 1 given twice. Level names are case-sensitive, so "Hard" fails. In the --match cases
// no m.skym exists, yet the message must name the option that does not go with it.
INSTANTIATE_TEST_SUITE_P(
    BadOptions, HarnessErrors,
    testing::Values(
        error_case{{"--bogus"}, "--bogus"}, error_case{{"stray"}, "stray"},
        error_case{{"--time"}, "--time"}, error_case{{"--keys"}, "--keys"},
        error_case{{"--time", "1", "--trace"}, "--trace"}, error_case{{"--time", "abc"}, "abc"},
        error_case{{"--time", "12x"}, "12x"}, error_case{{"--time", ""}, "--time"},
        error_case{{"--time", "99999999999999999999999"}, "--time"},
        error_case{{"--time", "1", "--time", "2"}, "twice"},
        error_case{{"--keys", "a", "--keys-file", "file.txt"}, "--keys-file"},
        error_case{{"--keys", R"(ab\q)"}, R"(\q)"}, error_case{{"--keys", R"(\x4)"}, R"(\x)"},
        error_case{{"--replay", "bad.trace", "--keys", "a"}, "--replay"},
        error_case{{"--replay", "bad.trace", "--snap", "s"}, "--replay"},
        error_case{{"--computer", "3"}, "'3'"}, error_case{{"--computer", "0"}, "'0'"},
        error_case{{"--computer", ""}, "--computer"},
        error_case{{"--computer", "1", "--level", "tough"}, "'tough'"},
        error_case{{"--computer", "1", "--level", "Hard"}, "'Hard'"},
        error_case{{"--level", "easy"}, "--level needs --computer"},
        error_case{{"--computer", "1", "--computer", "2"}, "twice"},
        error_case{{"--replay", "bad.trace", "--computer", "1"}, "--replay"},
        error_case{{"--replay", "bad.trace", "--gif", "m.gif"}, "--gif"},
        error_case{{"--replay", "bad.trace", "--match", "m.skym"}, "--match"},
        error_case{{"--match", "m.skym", "--keys", "a"}, "--keys"},
        error_case{{"--match", "m.skym", "--time", "1"}, "--time"},
        error_case{{"--match", "m.skym", "--key-gap", "5"}, "--key-gap"},
        error_case{{"--match", "m.skym", "--computer", "1"}, "--computer"},
        error_case{{"--key-gap", "-1"}, "-1"}, error_case{{"--key-gap", "60001"}, "60001"},
        error_case{{"--key-gap", "1", "--key-gap", "1"}, "twice"}));

// /dev/zero never ends, so reading has to stop at a size limit instead of waiting for the end of
// the file. The same file.txt fails in a different way for each option: it is no directory for
// --snap, no match file for --match and holds no game call for --replay. An empty trace has a
// message of its own, and a missing parent directory is an error for each output file.
INSTANTIATE_TEST_SUITE_P(
    UnusableFiles, HarnessErrors,
    testing::Values(error_case{{"--keys-file", "missing.bin"}, "missing.bin"},
                    error_case{{"--keys-file", "."}, "key file"},
                    error_case{{"--keys-file", "/dev/zero"}, "larger than"},
                    error_case{{"--replay", "/dev/zero"}, "larger than"},
                    error_case{{"--trace", "no/such/dir/t.txt"}, "no/such/dir/t.txt"},
                    error_case{{"--screenshot", "no/such/dir/t.png"}, "no/such/dir/t.png"},
                    error_case{{"--snap", "file.txt"}, "file.txt"},
                    error_case{{"--snap", "file.txt/sub"}, "file.txt/sub"},
                    error_case{{"--replay", "missing.trace"}, "missing.trace"},
                    error_case{{"--match", "missing.skym"}, "missing.skym"},
                    error_case{{"--match", "file.txt"}, "not a match file"},
                    error_case{{"--gif", "no/such/dir/m.gif"}, "no/such/dir/m.gif"},
                    error_case{{"--record", "no/such/dir/m.skym"}, "no/such/dir/m.skym"},
                    error_case{{"--replay", "bad.trace"}, "line 2"},
                    error_case{{"--replay", "empty.trace"}, "not a trace"},
                    error_case{{"--replay", "file.txt"}, "no call of the game"},
                    error_case{{"--time", "1", "--keys", "", "--snap", "used"}, "0007.png"}));

// The counterpart of the "used" case above: only files named like a snapshot block the folder.
TEST(HarnessSnapshots, AFolderWithOtherFilesIsUsedAndTheyStay) {
    test_support::scratch_directory dir;
    std::filesystem::create_directory(dir.path() / "snaps");
    // Each name just misses the pattern: 12.png has too few digits, 0001.jpg has another
    // extension, and the other two have no number.
    for (const char *name : {"notes.txt", "12.png", "0001.jpg", "title.png"}) {
        test_support::write_whole_file(dir.path() / "snaps" / name, name);
    }
    const test_support::child_result result =
        run_headless_binary({"--time", "1", "--keys", "x", "--snap", "snaps"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    // One key gives two snapshots, one at the wait for "x" and one at the wait that finds no key
    // left.
    for (const char *name :
         {"notes.txt", "12.png", "0001.jpg", "title.png", "0001.png", "0002.png"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "snaps" / name)) << name;
    }
}

// The trace could be opened but the screenshot could not. An empty t.txt shows that no game call
// was traced before the run gave up.
TEST(HarnessErrors, OutputsAreCheckedBeforeTheGameRuns) {
    test_support::scratch_directory dir;
    const test_support::child_result result = run_headless_binary(
        {"--time", "1", "--keys", "", "--trace", "t.txt", "--screenshot", "no/dir/t.png"},
        dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(test_support::read_whole_file(dir.path() / "t.txt"), "");
}

// Help that was asked for is not an error: it goes to standard output with status 0, unlike the
// bad command lines above.
TEST(HarnessHelp, PrintsTheUsageAndSucceeds) {
    test_support::scratch_directory dir;
    const test_support::child_result result = run_headless_binary({"--help"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("--keys-file"), std::string::npos);
    EXPECT_NE(result.out.find("--replay"), std::string::npos);
    EXPECT_NE(result.out.find("--computer"), std::string::npos);
    EXPECT_EQ(result.err, "");
}

} // namespace

namespace {

// A run that fails after its outputs were opened leaves each as it was: a
// picture from before keeps its bytes, and no empty or partial file appears.
TEST(HarnessOutputs, AFailedRunLeavesWhatWasThere) {
    test_support::scratch_directory dir;
    // The fault is on the second line of the trace, so the replay fails although both output paths
    // can be written.
    test_support::write_whole_file(dir.path() / "bad.trace", "initgraph 0 \"\"\nsetcolor x\n");
    test_support::write_whole_file(dir.path() / "before.png", "the last good picture");
    const test_support::child_result result = test_support::run_headless_binary(
        {"--replay", "bad.trace", "--screenshot", "before.png", "--trace", "new.txt"}, dir.path());
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(test_support::read_whole_file(dir.path() / "before.png"), "the last good picture");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "new.txt"));
    // The two entries are bad.trace and before.png, so a temporary file left behind by the failed
    // run would also break the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

} // namespace
