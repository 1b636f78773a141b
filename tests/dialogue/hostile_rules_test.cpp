// Instructions files that are not what the pager expects: each is shown or
// refused without a crash or a hang, and the dialogue goes on to the names.
#include "fuzz/play_keys.h"
#include "platform/framebuffer.h"
#include "platform/trace.h"
#include "support/scratch.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace {

using test_support::scratch_directory;

const std::string FIRST_NAME_PROMPT =
    "printf \"Please tell me your name (I suggest 'Mr. Brambley'): \"";
const std::string NAMES_TAKEN = "printf \"Fine.  Now, Al and Bo, I want a clean fight.\\n\"";
const std::string NOT_FOUND =
    "printf \"The instructions file cannot be found.  Check installation.\"";

// Clock 1; past the title; 'y' to the instructions; ENTER enough times for the
// longest file below; then both names, after which the keys run out.
std::string pager_keys(int enters) {
    return std::string("\x01\x00", 2) + " y" + std::string(static_cast<std::size_t>(enters), '\r') +
           "Al\rBo\r";
}

// Plays those keys in `place` and gives back the trace.
std::string play_with_trace(scratch_directory &place, const std::string &keys) {
    place.enter();
    pc::trace_to_memory();
    play_keys(reinterpret_cast<const std::uint8_t *>(keys.data()), keys.size());
    std::string trace = pc::traced_text();
    pc::trace_off();
    return trace;
}

std::string megabyte_line() {
    std::string line;
    for (int i = 0; i < 1024 * 1024; ++i) {
        line += static_cast<char>('A' + i % 26);
    }
    return line + "\n";
}

std::string every_byte() {
    std::string bytes;
    for (int round = 0; round < 4; ++round) {
        for (int c = 0; c < 256; ++c) {
            bytes += static_cast<char>(c);
        }
    }
    return bytes;
}

struct hostile_case {
    const char *name;
    std::function<void(const std::filesystem::path &rules)> make;
    const char *shown;           // a piece of the file that the pager prints, or "" for none
    const char *hidden;          // a piece that must not be printed, or ""
    bool may_be_refused = false; // the message instead of an empty page is fine too
};

void write(const std::filesystem::path &rules, const std::string &bytes) {
    test_support::write_whole_file(rules, bytes);
}

const hostile_case CASES[] = {
    // Each NUL ends the piece that fputs prints; the bytes after it up to the line end are lost.
    {"binary_and_nul_bytes", [](auto &rules) { write(rules, every_byte()); },
     "fputs \"\\x0b\\x0c\\r\\x0e\\x0f\\x10", ""},
    {"nul_in_a_line", [](auto &rules) { write(rules, std::string("before\0after\nnext\n", 18)); },
     "fputs \"before\"", "after"},
    {"one_line_of_a_megabyte", [](auto &rules) { write(rules, megabyte_line()); },
     "fputs \"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZA\"",
     ""},
    {"cr_only_line_ends",
     [](auto &rules) {
         std::string text;
         for (int i = 10; i < 30; ++i) {
             text += "line " + std::to_string(i) + "\r";
         }
         write(rules, text);
     },
     "fputs \"line 10\\rline 11\\r", "line 29"},
    {"crlf_line_ends", [](auto &rules) { write(rules, "first\r\nsecond\r\n\r\nlast\r\n"); },
     "fputs \"second\\n\"", "\\r"},
    {"no_final_line_end", [](auto &rules) { write(rules, "first\nsecond\nunfinished"); },
     "fputs \"second\\n\"", "unfinished"},
    {"empty_file", [](auto &rules) { write(rules, ""); }, "", "fputs"},
    // Opening a directory for reading may work; its first read then fails.
    {"a_directory", [](auto &rules) { std::filesystem::create_directory(rules); }, "", "fputs",
     true},
};

void PrintTo(const hostile_case &file, std::ostream *out) { *out << file.name; }

class HostileRules : public testing::TestWithParam<hostile_case> {};

TEST_P(HostileRules, IsShownOrRefusedAndTheDialogueGoesOn) {
    scratch_directory place;
    GetParam().make(place.path() / "rules.txt");
    const std::string trace = play_with_trace(place, pager_keys(1000));

    const std::size_t prompt = trace.find(FIRST_NAME_PROMPT);
    ASSERT_NE(prompt, std::string::npos) << "the dialogue never reached the names";
    EXPECT_NE(trace.find(NAMES_TAKEN, prompt), std::string::npos);
    const std::string pager = trace.substr(0, prompt);
    if (GetParam().may_be_refused && pager.find(NOT_FOUND) != std::string::npos) {
        EXPECT_NE(pager.find("fopen \"rules.txt\" \"r\" fail\n"), std::string::npos);
        return;
    }
    EXPECT_EQ(pager.find(NOT_FOUND), std::string::npos);
    if (*GetParam().shown != '\0') {
        EXPECT_NE(pager.find(GetParam().shown), std::string::npos) << GetParam().shown;
    }
    if (*GetParam().hidden != '\0') {
        EXPECT_EQ(pager.find(GetParam().hidden), std::string::npos) << GetParam().hidden;
    }
    // Whatever was read, the file is closed before the dialogue goes on.
    EXPECT_NE(pager.find("fopen \"rules.txt\" \"r\" ok\n"), std::string::npos);
    EXPECT_NE(pager.find("\nfclose\n"), std::string::npos);
}

std::string case_name(const testing::TestParamInfo<hostile_case> &param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileRules, testing::ValuesIn(CASES), case_name);

// Whether any pixel of the 1-based text cell (column, row) is lit.
bool cell_has_ink(int column, int row) {
    for (int y = (row - 1) * 16; y < row * 16; ++y) {
        for (int x = (column - 1) * 8; x < column * 8; ++x) {
            if (pc::screen().at(x, y) != pc::BLACK) {
                return true;
            }
        }
    }
    return false;
}

TEST(HostileRules, AMegabyteLineFillsItsFirstPageAboveThePrompt) {
    scratch_directory place;
    test_support::write_whole_file(place.path() / "rules.txt", megabyte_line());
    // The keys run out at the first page's ENTER: the screen is that page.
    play_with_trace(place, pager_keys(0).substr(0, 4));

    // Twenty pieces of 79 letters from (1, 3), each going on where the last
    // stopped: rows 3 to 21 full and 60 cells of row 22, then the prompt.
    for (int row = 1; row <= 24; ++row) {
        const int inked = row < 3 ? 0 : row <= 21 ? 80 : row == 22 ? 60 : 0;
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(cell_has_ink(column, row), column <= inked)
                << "cell (" << column << ", " << row << ")";
        }
    }
    EXPECT_TRUE(cell_has_ink(49, 25)) << "the prompt starts at (49, 25)";
    EXPECT_TRUE(cell_has_ink(77, 25)) << "and ends at (77, 25)";
    EXPECT_FALSE(cell_has_ink(48, 25));
    EXPECT_FALSE(cell_has_ink(78, 25));
}

TEST(HostileRules, AFileThatCannotBeReadIsRefusedWithTheMessage) {
    scratch_directory place;
    const std::filesystem::path rules = place.path() / "rules.txt";
    test_support::write_whole_file(rules, "secret\n");
    ASSERT_EQ(chmod(rules.c_str(), 0), 0);
    ASSERT_EQ(chmod(place.path().c_str(), 0755), 0); // "nobody" may enter, not read
    const std::string trace = test_support::as_unprivileged_user(
        [&place] { return play_with_trace(place, pager_keys(2)); });

    const std::size_t refused = trace.find("fopen \"rules.txt\" \"r\" fail\n");
    ASSERT_NE(refused, std::string::npos);
    EXPECT_NE(trace.find(NOT_FOUND, refused), std::string::npos);
    EXPECT_NE(trace.find(NAMES_TAKEN, refused), std::string::npos);
    EXPECT_EQ(trace.find("fputs"), std::string::npos);
}

} // namespace
