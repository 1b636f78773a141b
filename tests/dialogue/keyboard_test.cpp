// The keyboard editors: which keys each one takes, what it echoes, what it
// returns, and that it stops reading at the key that completes the input.
#include "dialogue/keyboard.h"

#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Drops the 7 characters of "printf " and keeps the rest as traced, quotes and escapes included,
// which is why the expected echoes are raw strings such as R"("A")".
std::vector<std::string> printed(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        if (line.rfind("printf ", 0) == 0) {
            out.push_back(line.substr(7));
        }
    }
    return out;
}

// keys_read counts consumed keys, not accepted ones: "\r\bAb\r" echoes two letters but costs 5
// keys, since the two ignored keys and the closing ENTER are read as well.
struct editor_case {
    const char *what;
    std::string keys;
    std::vector<std::string> echo; // the printf texts, quoted as traced
    int keys_read;
};

// Deriving from an aggregate keeps this an aggregate, so in the tables the inner braces fill the
// editor_case part and the remaining values follow in declaration order: slength, strtype, name.
// Reordering these fields would silently swap the two ints.
struct string_case : editor_case {
    int slength;
    int strtype;
    std::string name;
};

TEST(GetString, AcceptsByKindAndCountAndCopiesAtEnter) {
    const std::string fifteen = "ABCDEFGHIJKLMNO";
    // The refusal case traced: 15 letters fill the limit, P and Q are read without echo, BACKSPACE
    // erases O, and Z takes its place, giving 15 + 5 = 20 keys. The code 0 case needs the s suffix
    // on its literal, because a plain C string would end at the embedded zero and lose "B\r".
    const string_case cases[] = {
        {{"first ENTER and BACKSPACE ignored", "\r\bAb\r", {R"("A")", R"("b")"}, 5}, 15, 0, "Ab"},
        {{"the 16th character refused, BACKSPACE frees a place",
          fifteen + "PQ\bZ\r",
          {R"("A")", R"("B")", R"("C")", R"("D")", R"("E")", R"("F")", R"("G")", R"("H")", R"("I")",
           R"("J")", R"("K")", R"("L")", R"("M")", R"("N")", R"("O")", R"("\b \b")", R"("Z")"},
          20},
         15,
         0,
         "ABCDEFGHIJKLMNZ"},
        {{"BACKSPACE never erases past the first character",
          "ab\b\b\bc\r",
          {R"("a")", R"("b")", R"("\b \b")", R"("\b \b")", R"("c")"},
          7},
         15,
         0,
         "c"},
        {{"kind 0 takes blanks, punctuation and control codes",
          " .\x1b\t\r",
          {R"(" ")", R"(".")", R"("\x1b")", R"("\t")"},
          5},
         15,
         0,
         " .\x1b\t"},
        {{"a code 0 is shown and counted but ends the copied text",
          "A\0B\r"s,
          {R"("A")", R"("\x00")", R"("B")"},
          4},
         15,
         0,
         "A"},
        {{"kind 1: letters, digits, ! and _ only",
          "a -Z9!_?\r",
          {R"("a")", R"("Z")", R"("9")", R"("!")", R"("_")"},
          9},
         15,
         1,
         "aZ9!_"},
        {{"kind 2: digits only", "x4 2\r", {R"("4")", R"("2")"}, 5}, 15, 2, "42"},
        {{"an unknown kind takes what kind 0 takes", " ?\r", {R"(" ")", R"("?")"}, 3}, 15, 7, " ?"},
        {{"a short limit", "abc\r", {R"("a")", R"("b")"}, 4}, 2, 0, "ab"},
    };
    for (const string_case &c : cases) {
        char name[17];
        // With '#' in every byte, a terminator found in the buffer can only have been written by
        // GetString; a zeroed buffer would hide a missing one.
        std::memset(name, '#', sizeof name);
        // The trailing text keeps keys available after ENTER, so an editor that reads on shows up
        // as a higher getch count instead of simply running out of input.
        const auto run = test_support::run_traced([&] { GetString(c.slength, c.strtype, name); },
                                                  c.keys + "TRAILING");
        EXPECT_EQ(run.end, pc::run_end::returned) << c.what;
        EXPECT_EQ(printed(run.lines), c.echo) << c.what;
        EXPECT_EQ(test_support::count_prefix(run.lines, "getch "), c.keys_read) << c.what;
        // The comparison stops at the first zero, so in the code 0 case it proves that the text
        // ends after "A" but says nothing about the bytes behind it.
        EXPECT_STREQ(name, c.name.c_str()) << c.what;
    }
}

TEST(GetString, KeysRunningOutLeaveTheNameAlone) {
    // The scratch buffer is released as the quit unwinds; the leak checker of
    // the sanitizer build watches this path.
    char name[17] = "before";
    // There is no ENTER among these keys, so the run must end as a quit, and the three typed
    // letters must not have reached the caller's buffer.
    const auto run = test_support::run_traced([&] { GetString(15, 0, name); }, "abc");
    EXPECT_EQ(run.end, pc::run_end::quit);
    EXPECT_STREQ(name, "before");
    EXPECT_EQ(run.lines.back(), "end keys");
}

// The returned value and the text are checked separately because they can differ in form: "007"
// returns 7 while the buffer keeps its zeros.
struct number_case : editor_case {
    int digits;
    int value;
    std::string number;
};

TEST(GetNum, TakesDigitsUpToTheLimit) {
    // In the first case the limit is 2, so 3 is read but refused; BACKSPACE removes the 2 and 5
    // fills the free place, leaving "15" after 6 keys.
    const number_case cases[] = {
        {{"digits beyond the limit ignored; BACKSPACE then a digit",
          "123\b5\r",
          {R"("1")", R"("2")", R"("\b \b")", R"("5")"},
          6},
         2,
         15,
         "15"},
        {{"first ENTER and BACKSPACE ignored, other keys too", "\r\bx-.7\r", {R"("7")"}, 7},
         1,
         7,
         "7"},
        {{"leading zeros count for nothing", "007\r", {R"("0")", R"("0")", R"("7")"}, 4},
         3,
         7,
         "007"},
        {{"zero is a valid answer", "00\r", {R"("0")", R"("0")"}, 3}, 2, 0, "00"},
        {{"three digits", "9999\r", {R"("9")", R"("9")", R"("9")"}, 5}, 3, 999, "999"},
        {{"BACKSPACE never erases past the first digit",
          "4\b\b6\r",
          {R"("4")", R"("\b \b")", R"("6")"},
          5},
         3,
         6,
         "6"},
    };
    for (const number_case &c : cases) {
        char number[7];
        std::memset(number, '#', sizeof number);
        // No case expects -1, so this value remains visible if GetNum never returns one.
        int value = -1;
        const auto run =
            test_support::run_traced([&] { value = GetNum(c.digits, number); }, c.keys + "9");
        EXPECT_EQ(run.end, pc::run_end::returned) << c.what;
        EXPECT_EQ(printed(run.lines), c.echo) << c.what;
        EXPECT_EQ(test_support::count_prefix(run.lines, "getch "), c.keys_read) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_STREQ(number, c.number.c_str()) << c.what;
    }
}

TEST(YesNo, OnlyTheExactCodesAnswer) {
    // Capitals, ENTER and other codes are consumed in silence: "YN\rx n" costs six keys before the
    // lower-case n answers 0.
    struct Case {
        std::string keys;
        int answer;
        int keys_read;
    } cases[] = {
        {"y", 1, 1},
        {"n", 0, 1},
        {"YN\rx n", 0, 6},
        {"\x01y", 1, 2},
    };
    for (const Case &c : cases) {
        int answer = -1;
        // The extra y is itself a valid answer, so reading on after n would show in the answer or
        // the key count.
        const auto run = test_support::run_traced([&] { answer = YesNo('y', 'n'); }, c.keys + "y");
        EXPECT_EQ(answer, c.answer) << c.keys;
        EXPECT_EQ(printed(run.lines), std::vector<std::string>{c.answer == 1 ? R"("y")" : R"("n")"})
            << c.keys;
        EXPECT_EQ(test_support::count_prefix(run.lines, "getch "), c.keys_read) << c.keys;
    }
}

TEST(Pause, WaitsForEnterAndBlanksColumn78AfterEveryKey) {
    struct Case {
        std::string keys;
        int keys_read;
    } cases[] = {{"\r", 1}, {"x\b \r", 4}, {"yn\x1b\r", 4}};
    for (const Case &c : cases) {
        const auto run = test_support::run_traced([] { Pause(); }, c.keys + "\r");
        std::vector<std::string> expected = {"gotoxy 49 25",
                                             R"(printf "Press ENTER to continue . . .")"};
        for (int k = 0; k < c.keys_read; ++k) {
            // Keys are traced as decimal codes, so \x1b appears as "getch 27". The cast keeps
            // codes above 127 from turning negative where char is signed.
            expected.push_back("getch " + std::to_string(static_cast<unsigned char>(c.keys[k])));
            expected.push_back("gotoxy 78 25");
            expected.push_back(R"(printf " \b")");
        }
        // Comparing the complete trace up to this line also proves that the spare ENTER appended
        // to the keys stays unread.
        expected.push_back("end return");
        EXPECT_EQ(run.lines, expected) << c.keys;
    }
}

} // namespace
