// Match files on disk: saved whole, loaded back, and every file that is not a
// plain, small, sound match file refused before it is read whole.
#include "record/match_file.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Saves and loads match files in a scratch directory and checks what is left behind. The round
// trip starts over an older file, and the failed save aims at a directory that does not exist. For
// the refusals, each case's make function puts something at one path, and load_match must then
// return false with an error that starts with that path and contains the case's reason.
TEST(MatchFile, SavesAtomicallyAndLoadsBack) {
    test_support::scratch_directory dir;
    record::match played;
    played.clock_value = 7;
    played.keys = {{10, 'x'}, {20, 13}};
    const std::string path = (dir.path() / "a.skym").string();
    std::string error;
    test_support::write_whole_file(path, "an older file");
    ASSERT_TRUE(record::save_match(path, played, error)) << error;
    record::match read;
    ASSERT_TRUE(record::load_match(path, read, error)) << error;
    EXPECT_EQ(read, played);
    // The one entry is a.skym itself, so a second file left by the save would make the distance 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1)
        << "no temporary file left beside it";
}

TEST(MatchFile, AnUnwritablePlaceLeavesNothing) {
    test_support::scratch_directory dir;
    std::string error;
    EXPECT_FALSE(record::save_match((dir.path() / "no" / "a.skym").string(), {}, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

struct unreadable_case {
    const char *name;
    // Lambdas without captures convert to this plain pointer, so a case can work only on the path
    // it is given.
    void (*make)(const fs::path &path);
    const char *reason_part;
};

class UnreadableMatchFile : public testing::TestWithParam<unreadable_case> {};

TEST_P(UnreadableMatchFile, IsRefusedWithThePathAndItsReason) {
    test_support::scratch_directory dir;
    const fs::path path = dir.path() / "m.skym";
    GetParam().make(path);
    record::match read;
    std::string error;
    EXPECT_FALSE(record::load_match(path.string(), read, error));
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().reason_part), std::string::npos) << error;
    EXPECT_TRUE(read.keys.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableMatchFile,
    testing::Values(unreadable_case{"missing", [](const fs::path &) {}, "cannot open"},
                    unreadable_case{
                        "empty", [](const fs::path &p) { test_support::write_whole_file(p, ""); },
                        "not a match file"},
                    unreadable_case{"directory", [](const fs::path &p) { fs::create_directory(p); },
                                    "not a plain file"},
                    // Opening a pipe with nobody writing would block a plain open.
                    unreadable_case{"pipe", [](const fs::path &p) { ::mkfifo(p.c_str(), 0600); },
                                    "not a plain file"},
                    // 100 MB, sparse: refused by its size before a byte is read.
                    unreadable_case{"hundred_megabytes",
                                    [](const fs::path &p) {
                                        // The file begins like a match file, so its opening bytes
                                        // are no reason to refuse it. Growing it to 100 << 20
                                        // gives the 104857600 bytes that the message must name.
                                        test_support::write_whole_file(p, "SKYM");
                                        fs::resize_file(p, 100u << 20);
                                    },
                                    "104857600 bytes, more than"}),
    [](const testing::TestParamInfo<unreadable_case> &param) {
        // Googletest takes only letters, digits and underscores here, and each name must be
        // unique.
        return std::string(param.param.name);
    });

} // namespace
