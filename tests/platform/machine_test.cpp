// The PC's non-drawing services: random numbers, typed-ahead keys, the trace
// of console calls, and the instructions file read as a DOS text file.
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/key_queue.h"
#include "platform/pc.h"
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The three fixed values pin the generator itself: a different algorithm would fail here even if
// it repeated its own sequence faithfully.
TEST(Random, SequenceFromSeedOneIsTheDocumentedOne) {
    pc::srand(1);
    EXPECT_EQ(pc::rand(), 16838);
    EXPECT_EQ(pc::rand(), 5758);
    EXPECT_EQ(pc::rand(), 10113);
}

TEST(Random, ReseedingRepeatsTheSequenceAndStaysInRange) {
    pc::srand(65535);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        first.push_back(pc::rand());
        EXPECT_GE(first.back(), 0);
        EXPECT_LE(first.back(), 32767);
    }
    pc::srand(65535);
    for (int value : first) {
        EXPECT_EQ(pc::rand(), value);
    }
}

TEST(KeyQueue, KeysTypedAheadComeOutInOrder) {
    pc::key_queue keys;
    // 200 has to come out as 200 and not as a negative number, while 0x1FF comes out as 0xFF
    // because the queue keeps the low eight bits of a code.
    for (int code : {int{'a'}, 13, 8, 200, 0x1FF}) {
        keys.push(code);
    }
    std::vector<int> out;
    // The loop tests whether a key is present, not its value, and ends on the first empty result
    // from pop().
    while (auto key = keys.pop()) {
        out.push_back(*key);
    }
    EXPECT_EQ(out, (std::vector<int>{'a', 13, 8, 200, 0xFF}));
    EXPECT_FALSE(keys.pop().has_value());
}

TEST(Headless, GetchTakesTheScriptInOrderThenEndsTheRun) {
    pc::headless_backend machine(std::string("ab\r", 3), 7L);
    std::vector<int> keys;
    pc::trace_to_memory();
    const pc::run_end end = pc::run_headless(
        [&] {
            // The loop has no exit of its own. The run ends inside getch() when a fourth key is
            // asked of a three-key script, and run_headless() then returns the reason.
            for (;;) {
                keys.push_back(pc::getch());
            }
        },
        machine);
    // The text is fetched while the trace is still on, before trace_off().
    const std::string trace = pc::traced_text();
    pc::trace_off();
    EXPECT_EQ(end, pc::run_end::keys_ran_out);
    EXPECT_EQ(keys, (std::vector<int>{'a', 'b', 13}));
    // The request that finds the script empty leaves no getch line, just the closing "end keys".
    EXPECT_EQ(trace, "getch 97\ngetch 98\ngetch 13\nend keys\n");
}

TEST(Headless, DelayAdvancesTheVirtualClockAndTonesAreRecorded) {
    pc::headless_backend machine("", 42L);
    machine.record_tones();
    long seconds = 0;
    pc::run_headless(
        [&] {
            // The time is read before the first delay, so it equals the 42 given to the backend.
            // The two delays then add 50 + 70 = 120 ms to the virtual clock.
            seconds = pc::time(nullptr);
            pc::sound(250);
            pc::delay(50);
            pc::sound(100);
            pc::delay(70);
            pc::nosound();
        },
        machine);
    EXPECT_EQ(seconds, 42);
    EXPECT_EQ(machine.elapsed_ms(), 120);
    // nosound() counts as a tone of 0 hertz, which makes three entries from two calls of sound().
    ASSERT_EQ(machine.tones().size(), 3u);
    EXPECT_EQ(machine.tones()[1].at_ms, 50);
    EXPECT_EQ(machine.tones()[1].hertz, 100);
    EXPECT_EQ(machine.tones()[2].hertz, 0);
}

TEST(Console, PrintfTracesEveryByteItFormatsNulIncluded) {
    pc::reset_machine();
    pc::trace_to_memory();
    // The formatted text is a single NUL byte, so its length has to be carried along; measuring it
    // as a C string would give an empty trace.
    pc::printf("%c", 0);
    pc::printf("%s", std::string(1000, 'x').c_str());
    const std::string trace = pc::traced_text();
    pc::trace_off();
    EXPECT_EQ(trace, "printf \"\\x00\"\nprintf \"" + std::string(1000, 'x') + "\"\n");
}

// Reads a file the way the pager does and returns the pieces it gets.
std::vector<std::string> pieces_of(const std::string &content) {
    const auto path = std::filesystem::temp_directory_path() / "skyhurlers-file-test.txt";
    {
        // Binary mode keeps each "\r\n" on disk as given, and the block closes the stream so that
        // the content is written out before the file is read.
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    std::vector<std::string> pieces;
    pc::FILE *file = pc::fopen(path.string().c_str(), "r");
    EXPECT_NE(file, nullptr);
    char buffer[80];
    while (!pc::feof(file)) {
        pc::fgets(buffer, sizeof buffer, file);
        // The end is tested again after the read, so a piece that ran into the end of the file is
        // dropped: "one\ntwo" yields just "one\n".
        if (!pc::feof(file)) {
            pieces.emplace_back(buffer);
        }
    }
    pc::fclose(file);
    std::filesystem::remove(path);
    return pieces;
}

TEST(InstructionsFile, PiecesAsTheGameReadsThem) {
    const std::string seventy_nine(79, 'a');
    struct Case {
        const char *what;
        std::string content;
        std::vector<std::string> pieces;
    } cases[] = {
        {"unix lines", "one\ntwo\n", {"one\n", "two\n"}},
        {"dos lines page alike", "one\r\ntwo\r\n", {"one\n", "two\n"}},
        {"lone carriage return kept", "a\rb\n", {"a\rb\n"}},
        {"last line without end is not shown", "one\ntwo", {"one\n"}},
        {"empty file", "", {}},
        {"79 characters take two reads", seventy_nine + "\n", {seventy_nine, "\n"}},
        {"crlf after 78 counts as one",
         std::string(78, 'b') + "\r\n",
         {std::string(78, 'b') + "\n"}},
        {"crlf split by the piece limit", seventy_nine + "\r\nz\n", {seventy_nine, "\n", "z\n"}},
    };
    // The 80-byte buffer holds 79 characters and the terminator. 78 characters and a line end fit
    // in one read; with 79, the line end arrives alone as "\n", even when it was "\r\n" in the
    // file.
    for (const Case &c : cases) {
        EXPECT_EQ(pieces_of(c.content), c.pieces) << c.what;
    }
}

TEST(InstructionsFile, OnlyAPlainFileOpens) {
    const auto folder = std::filesystem::temp_directory_path() / "skyhurlers-not-plain";
    // A folder left by an interrupted run is cleared first, since mkfifo() fails if the pipe
    // already exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::string pipe = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A pipe without a writer would block the game for ever; a directory and a
    // device have no lines to show. All three count as not found.
    for (const std::string &name :
         {std::string("no-such-file-here.txt"), folder.string(), pipe, std::string("/dev/zero")}) {
        EXPECT_EQ(pc::fopen(name.c_str(), "r"), nullptr) << name;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
