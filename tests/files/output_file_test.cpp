// Writing whole files: each kind of thing already at the path, a run that
// gives up, a file that must not be replaced, and the sweep of what a crash
// left behind.
#include "files/output_file.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Counts the direct entries of a folder, a link as one. The tests use it to notice a temporary
// left beside the file, which would raise the count by one.
std::size_t entries(const fs::path &folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// One state of the path: make prepares the folder, the test writes "new" to folder/out, and check
// looks at the result.
struct at_path_case {
    const char *what;
    std::function<void(const fs::path &folder)> make;  // what is at folder/out first
    std::function<void(const fs::path &folder)> check; // after writing "new"
};

TEST(OutputFile, WhatIsAtThePathDecidesHowItIsWritten) {
    const std::vector<at_path_case> cases = {
        {"nothing: a new file", [](const fs::path &) {},
         [](const fs::path &folder) {
             EXPECT_EQ(test_support::read_whole_file(folder / "out"), "new");
             EXPECT_EQ(entries(folder), 1U);
         }},
        {"a file: replaced whole",
         [](const fs::path &folder) { test_support::write_whole_file(folder / "out", "old old"); },
         [](const fs::path &folder) {
             EXPECT_EQ(test_support::read_whole_file(folder / "out"), "new");
             EXPECT_EQ(entries(folder), 1U);
         }},
        {"a link: still a link, its target replaced",
         [](const fs::path &folder) {
             test_support::write_whole_file(folder / "target", "old");
             // The target is relative, so it is resolved from the folder that holds the link, not
             // from the current directory.
             fs::create_symlink("target", folder / "out");
         },
         [](const fs::path &folder) {
             EXPECT_TRUE(fs::is_symlink(folder / "out"));
             EXPECT_EQ(test_support::read_whole_file(folder / "target"), "new");
             // The link and its target; a third entry would be a leftover temporary.
             EXPECT_EQ(entries(folder), 2U);
         }},
        {"a link to /dev/null: written through, both stay",
         [](const fs::path &folder) { fs::create_symlink("/dev/null", folder / "out"); },
         [](const fs::path &folder) {
             EXPECT_TRUE(fs::is_symlink(folder / "out"));
             // A writer that renamed a new file over the link's target would turn the device into
             // a plain file.
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
             EXPECT_EQ(entries(folder), 1U);
         }},
    };
    for (const at_path_case &c : cases) {
        // Made anew for each case, so that the entry counts start from an empty folder.
        test_support::scratch_directory scratch;
        c.make(scratch.path());
        std::string error;
        // Fatal, because check would otherwise judge a file that was not written.
        ASSERT_TRUE(files::write_atomically((scratch.path() / "out").string(), "new", error))
            << c.what << ": " << error;
        c.check(scratch.path());
    }
}

TEST(OutputFile, AFifoIsWrittenStraightThroughAndStaysAFifo) {
    test_support::scratch_directory scratch;
    const fs::path fifo = scratch.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string read_back;
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader has to be
    // a second process that is started before the write.
    const pid_t reader = ::fork();
    // The child leaves through _exit, which skips destructors and exit handlers. A normal return
    // would carry on with the test in both processes and remove the scratch directory twice.
    if (reader == 0) {
        std::FILE *in = std::fopen(fifo.c_str(), "rb");
        char bytes[16] = {};
        // fread goes on until 16 bytes or the end of input, so it returns 3 once the writer has
        // closed its end. A failed fopen counts as 0 bytes and gives exit code 1.
        const std::size_t got = in != nullptr ? std::fread(bytes, 1, sizeof bytes, in) : 0;
        ::_exit(got == 3 && std::string(bytes, 3) == "new" ? 0 : 1);
    }
    std::string error;
    EXPECT_TRUE(files::write_atomically(fifo.string(), "new", error)) << error;
    // Starts as -1 so that a failed waitpid cannot look like a clean exit, which is status 0.
    int status = -1;
    ::waitpid(reader, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entries(scratch.path()), 1U);
}

TEST(OutputFile, AbandonedOrFailedItLeavesWhatWasThere) {
    test_support::scratch_directory scratch;
    const fs::path path = scratch.path() / "trace.txt";
    test_support::write_whole_file(path, "the last good run");
    {
        // The inner block ends the object's life before the checks below, so its destructor has
        // already dealt with the unfinished output.
        files::output_file file;
        std::string error;
        ASSERT_TRUE(file.open(path.string(), error)) << error;
        std::fputs("half a ru", file.stream());
    } // never committed
    EXPECT_EQ(test_support::read_whole_file(path), "the last good run");
    EXPECT_EQ(entries(scratch.path()), 1U);

    std::string error;
    // The parent folder does not exist, so there is nowhere to put even a temporary. The message
    // has to name the path.
    EXPECT_FALSE(files::write_atomically((scratch.path() / "no-such" / "x").string(), "x", error));
    EXPECT_NE(error.find("no-such"), std::string::npos) << error;
    EXPECT_FALSE(files::write_atomically(scratch.path().string(), "x", error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

TEST(OutputFile, KeptWhenAskedNotToReplace) {
    test_support::scratch_directory scratch;
    const fs::path path = scratch.path() / "picture.png";
    test_support::write_whole_file(path, "first");
    files::output_file file;
    std::string error;
    // With existing::keep an occupied path is refused at open, before any output is produced.
    // errno is part of the result, so it is checked before other calls can change it.
    EXPECT_FALSE(file.open(path.string(), error, 0644, files::output_file::existing::keep));
    EXPECT_EQ(errno, EEXIST);
    const fs::path fresh = scratch.path() / "picture-2.png";
    // The same object is opened again, so a failed open must leave it usable.
    ASSERT_TRUE(file.open(fresh.string(), error, 0644, files::output_file::existing::keep));
    std::fputs("second", file.stream());
    test_support::write_whole_file(fresh, "came first"); // another copy got there before
    // The path was free at open, so commit has to find the newcomer itself and must not rename
    // over it.
    EXPECT_FALSE(file.commit(error));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(test_support::read_whole_file(fresh), "came first");
    // The two pictures and no temporary. The object is still alive here, so the failed commit has
    // already cleaned up.
    EXPECT_EQ(entries(scratch.path()), 2U);
}

TEST(OutputFile, TheSweepRemovesOnlyOldTemporariesOfItsOwnFiles) {
    test_support::scratch_directory scratch;
    const fs::path folder = scratch.path();
    const auto make = [&folder](const char *name, long age_seconds) {
        test_support::write_whole_file(folder / name, "x");
        // The times are set back after the write, since writing the file would set its
        // modification time to now.
        const std::time_t when = std::time(nullptr) - age_seconds;
        const utimbuf times{when, when};
        ::utime((folder / name).c_str(), &times);
    };
    make("settings.ini.tmp-a1B2c3", 3600);   // a crash's: goes
    make("settings.ini.tmp-d4E5f6", 5);      // maybe being written now: stays
    make("settings.ini", 3600);              // the file itself: stays
    make("notes.txt.tmp-a1B2c3", 3600);      // not ours: stays
    make("settings.ini.tmp-toolong1", 3600); // not mkstemp's: stays
    files::sweep_temporaries(folder.string(), "settings.ini");
    EXPECT_FALSE(fs::exists(folder / "settings.ini.tmp-a1B2c3"));
    // Five files were made and one was swept.
    EXPECT_EQ(entries(folder), 4U);
    // A missing folder must be passed over quietly; an exception here would fail the test.
    files::sweep_temporaries((folder / "missing").string(), "settings.ini");
}

} // namespace
