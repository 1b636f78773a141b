// The PC's non-drawing services: random numbers, key sources and the waits
// for them, the trace of console calls, and the instructions file read as a
// DOS text file.
#include "platform/backend.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Random, SequenceFromSeedOneIsTheDocumentedOne) {
    pc::srand(1);
    // Each call moves the generator on, so these three checks depend on their order and on the
    // srand just before them.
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
    // Seeding again must restart the whole state of the generator: all 1000 values have to return
    // in the same order, not just the first.
    pc::srand(65535);
    for (int value : first) {
        EXPECT_EQ(pc::rand(), value);
    }
}

// A source that paces itself: each key is due `gap_ms` after the game began
// to wait for it, as a player that types at a human pace would be.
class paced_keys final : public pc::key_source {
  public:
    paced_keys(std::string keys, long gap_ms) : keys_(std::move(keys)), gap_ms_(gap_ms) {}
    // The gap counts from the moment the wait starts, so time the game spends between two keys
    // does not shorten it.
    void key_wait_begins(long now_ms) override { due_ms_ = now_ms + gap_ms_; }
    std::optional<int> poll(long now_ms) override {
        // The test for the end comes first and protects the index below. A key that is not yet due
        // is held back, not lost.
        if (next_ == keys_.size() || now_ms < due_ms_) {
            return std::nullopt;
        }
        // Going through unsigned char keeps codes above 127 positive where char is signed.
        return static_cast<unsigned char>(keys_[next_++]);
    }
    // The source has ended as soon as its last key is taken, so the next wait finds no key to come
    // and ends the run.
    bool ended() const override { return next_ == keys_.size(); }
    long next_due_ms() const override { return due_ms_; }

  private:
    std::string keys_;
    long gap_ms_;
    long due_ms_ = 0;
    std::size_t next_ = 0;
};

TEST(KeySources, APacedSourceIsWaitedForOnTheVirtualClock) {
    paced_keys keys("xy", 250);
    pc::headless::backend headless(keys, 1L);
    std::vector<int> typed;
    const pc::run_end end = pc::run(headless, [&] {
        typed.push_back(pc::getch());
        pc::delay(100);
        typed.push_back(pc::getch());
        // No key is left for this call, so it ends the run instead of returning.
        pc::getch();
    });
    EXPECT_EQ(end, pc::run_end::quit);
    EXPECT_EQ(typed, (std::vector<int>{'x', 'y'}));
    // The first key takes 250 ms, the delay 100, and the second key a full 250 from the start of
    // its own wait, 600 in all. The last getch adds nothing.
    EXPECT_EQ(headless.elapsed_ms(), 250 + 100 + 250);
}

// Keys that arrive from another thread, the way a network stream's do.
class keys_from_a_thread final : public pc::key_source {
  public:
    void arrive(int code) {
        {
            // The inner block releases lock_ before wake is called, so the callback never runs
            // while this thread holds the lock that poll needs.
            const std::lock_guard<std::mutex> hold(lock_);
            arrived_.push_back(code);
        }
        wake();
    }
    void finish() {
        // The flag is set before the wake-up, so a game that wakes and asks ended finds the new
        // value. It is atomic because it is written without lock_.
        done_ = true;
        wake();
    }
    std::optional<int> poll(long) override {
        const std::lock_guard<std::mutex> hold(lock_);
        if (arrived_.empty()) {
            return std::nullopt;
        }
        const int code = arrived_.front();
        arrived_.erase(arrived_.begin());
        return code;
    }
    bool ended() const override {
        const std::lock_guard<std::mutex> hold(lock_);
        // Both conditions are needed: keys that arrived before finish was called must still be
        // handed out.
        return done_ && arrived_.empty();
    }
    void set_waker(std::function<void()> wake) override {
        const std::lock_guard<std::mutex> hold(waker_lock_);
        wake_ = std::move(wake);
    }

  private:
    void wake() {
        // The callback runs under waker_lock_, so set_waker on another thread waits until it has
        // returned. After that the old callback can no longer be running.
        const std::lock_guard<std::mutex> hold(waker_lock_);
        // A key may arrive before a waker is set. It then simply stays in arrived_ until the next
        // poll.
        if (wake_) {
            wake_();
        }
    }

    // This lock guards only wake_, while lock_ guards arrived_ and is mutable so that the const
    // method ended can take it.
    std::mutex waker_lock_;
    mutable std::mutex lock_;
    std::vector<int> arrived_;
    std::atomic<bool> done_{false};
    std::function<void()> wake_;
};

TEST(KeySources, KeysFromAnotherThreadWakeTheWaitingGame) {
    keys_from_a_thread keys;
    pc::headless::backend headless(keys, 1L);
    std::vector<int> typed;
    std::thread typist([&keys] {
        for (const int code : {int{'a'}, 13, int{'b'}}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            keys.arrive(code);
        }
        keys.finish();
    });
    const pc::run_end end = pc::run(headless, [&] {
        // The loop has no exit of its own: once the source has ended, getch leaves the function
        // and pc::run returns.
        for (;;) {
            typed.push_back(pc::getch());
        }
    });
    // The thread uses keys and must be joined before keys goes out of scope; destroying a thread
    // that can still be joined would end the program.
    typist.join();
    EXPECT_EQ(end, pc::run_end::quit);
    EXPECT_EQ(typed, (std::vector<int>{'a', 13, 'b'}));
}

TEST(Headless, GetchTakesTheScriptInOrderThenEndsTheRun) {
    pc::headless::script_keys script(std::string("ab\r", 3));
    pc::headless::backend headless(script, 7L);
    std::vector<int> keys;
    pc::trace_to_memory();
    const pc::run_end end = pc::run(headless, [&] {
        for (;;) {
            keys.push_back(pc::getch());
        }
    });
    const std::string trace = pc::traced_text();
    pc::trace_off();
    EXPECT_EQ(end, pc::run_end::quit);
    EXPECT_EQ(keys, (std::vector<int>{'a', 'b', 13}));
    // The trace shows key codes as numbers, and the getch that finds no key writes only the
    // closing line.
    EXPECT_EQ(trace, "getch 97\ngetch 98\ngetch 13\nend keys\n");
}

TEST(Headless, DelayAdvancesTheVirtualClockAndTonesAreRecorded) {
    pc::headless::script_keys script("");
    pc::headless::backend headless(script, 42L);
    headless.record_tones();
    long seconds = 0;
    pc::run(headless, [&] {
        // The clock is read before any delay, so it must show exactly the 42 seconds the back end
        // was given as its start.
        seconds = pc::time(nullptr);
        pc::sound(250);
        pc::delay(50);
        pc::sound(100);
        pc::delay(70);
        pc::nosound();
    });
    EXPECT_EQ(seconds, 42);
    EXPECT_EQ(headless.elapsed_ms(), 120);
    // The size is asserted first, as the indexing below relies on it. There are three entries
    // because nosound is recorded as a tone of 0 hertz.
    ASSERT_EQ(headless.tones().size(), 3u);
    EXPECT_EQ(headless.tones()[1].at_ms, 50);
    EXPECT_EQ(headless.tones()[1].hertz, 100);
    EXPECT_EQ(headless.tones()[2].hertz, 0);
}

TEST(Console, PrintfTracesEveryByteItFormatsNulIncluded) {
    pc::reset_machine();
    pc::trace_to_memory();
    // This formats a single zero byte. A trace that measured the text as a C string would take it
    // for empty, so the expected output spells the byte out as an escape.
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
        // Binary mode writes the line ends exactly as the case gives them.
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    std::vector<std::string> pieces;
    pc::FILE *file = pc::fopen(path.string().c_str(), "r");
    EXPECT_NE(file, nullptr);
    // fgets keeps one byte for the closing zero, so a piece has at most 79 characters.
    char buffer[80];
    while (!pc::feof(file)) {
        pc::fgets(buffer, sizeof buffer, file);
        // The end is tested again after reading. In "one\ntwo" the second read meets the end of
        // the file, so "two" is dropped. After "one\n" a further read finds nothing, and without
        // this test the old buffer would be added twice.
        if (!pc::feof(file)) {
            pieces.emplace_back(buffer);
        }
    }
    pc::fclose(file);
    std::filesystem::remove(path);
    return pieces;
}

TEST(InstructionsFile, PiecesAsTheGameReadsThem) {
    // Exactly 79 characters fill a piece, so their line end has to come in a read of its own. With
    // 78, the carriage return and line feed together count as one character and still fit.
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
    for (const Case &c : cases) {
        EXPECT_EQ(pieces_of(c.content), c.pieces) << c.what;
    }
}

TEST(InstructionsFile, OnlyAPlainFileOpens) {
    const auto folder = std::filesystem::temp_directory_path() / "skyhurlers-not-plain";
    // Leftovers of an interrupted run are cleared first, since mkfifo fails when the name already
    // exists.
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
