// The instructions pager over small rules.txt fixtures: how many reads make a
// page, where the breaks and the closing prompt fall, and what is printed.
#include "dialogue/instructions.h"

#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The last line gets its line end too; without it the pager would not show that line, as a case
// below checks, and the counts would be one short.
std::string short_lines(int count, const char *line_end = "\n") {
    std::string text;
    for (int n = 1; n <= count; ++n) {
        text += "line " + std::to_string(n) + line_end;
    }
    return text;
}

// The trace as one letter per call that shapes the pages: C clear, O opened,
// X not opened, G cursor to (1, 3), L a printed piece, M the message,
// P the ENTER prompt, F file closed.
std::string page_shape(const std::vector<std::string> &lines) {
    std::string shape;
    // Most calls are matched as whole lines, so a call with other arguments adds no letter and the
    // shape comes out different. Key reads and the prompt's own cursor moves are left out on
    // purpose, being no part of the page layout.
    for (const std::string &line : lines) {
        if (line == "clearviewport") {
            shape += 'C';
        } else if (line == R"(fopen "rules.txt" "r" ok)") {
            shape += 'O';
        } else if (line == R"(fopen "rules.txt" "r" fail)") {
            shape += 'X';
        } else if (line == "gotoxy 1 3") {
            shape += 'G';
        } else if (line.rfind("fputs ", 0) == 0) {
            shape += 'L';
        } else if (line ==
                   R"(printf "The instructions file cannot be found.  Check installation.")") {
            shape += 'M';
        } else if (line == R"(printf "Press ENTER to continue . . .")") {
            shape += 'P';
        } else if (line == "fclose") {
            shape += 'F';
        }
    }
    return shape;
}

// The quotes and escapes of the trace stay in place, so a piece that carries its line end reads
// "end\n" here and can be told from one that doesn't.
std::vector<std::string> pieces(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        if (line.rfind("fputs ", 0) == 0) {
            out.push_back(line.substr(6));
        }
    }
    return out;
}

TEST(Instructions, PagesByReads) {
    const std::string L18(18, 'L'), L19(19, 'L'), L20(20, 'L');
    // A page breaks on the count of reads, 20 on the first page and 18 on later ones, and the read
    // that finds the end counts too. With 18 lines the 19th read fails before the limit, so there
    // is no break; with 19 the failing read is the 20th, so a prompt and an empty page follow. 38
    // lines are 20 + 18 and end the same way. A piece holds at most 79 characters, so a
    // 79-character line leaves its line end for a second read.
    struct Case {
        const char *what;
        std::optional<std::string> file; // none: no rules.txt at all
        std::string shape;
        std::vector<std::string> printed; // checked when not empty
    } cases[] = {
        {"18 lines fit one page", short_lines(18), "COG" + L18 + "FP", {}},
        {"19 lines: the fruitless read completes the page",
         short_lines(19),
         "COG" + L19 + "PCGFP",
         {}},
        {"20 lines: the last line completes the page", short_lines(20), "COG" + L20 + "PCGFP", {}},
        {"38 lines: later pages hold 18 reads",
         short_lines(38),
         "COG" + L20 + "PCG" + L18 + "PCGFP",
         {}},
        {"39 lines", short_lines(39), "COG" + L20 + "PCG" + L18 + "PCG" + "LFP", {}},
        {"a 79-character line takes two reads",
         std::string(79, 'w') + "\nend\n",
         "COGLLLFP",
         {'"' + std::string(79, 'w') + '"', R"("\n")", R"("end\n")"}},
        {"an 80-character line continues in the next piece",
         std::string(80, 'w') + "\n",
         "COGLLFP",
         {'"' + std::string(79, 'w') + '"', R"("w\n")"}},
        {"a last line without a line end is not shown", "first\nlast", "COGLFP", {R"("first\n")"}},
        {"DOS line ends count as one",
         short_lines(2, "\r\n"),
         "COGLLFP",
         {R"("line 1\n")", R"("line 2\n")"}},
        {"an empty file shows only the closing prompt", std::string(), "COGFP", {}},
        {"a missing file gives the message and the closing prompt", std::nullopt, "CXGMP", {}},
    };
    for (const Case &c : cases) {
        // Declared inside the loop so that no rules.txt from an earlier case is in place when the
        // missing-file case runs.
        test_support::scratch_directory directory;
        directory.enter();
        if (c.file) {
            directory.write("rules.txt", *c.file);
        }
        // The longest shapes hold three prompts, so eight ENTERs are more than enough and a run
        // that ends in a quit means too many prompts.
        const auto run = test_support::run_traced([] { Instructions(); }, std::string(8, '\r'));
        EXPECT_EQ(run.end, pc::run_end::returned) << c.what;
        EXPECT_EQ(page_shape(run.lines), c.shape) << c.what;
        // An empty list switches this check off; for the empty file it is the shape, having no L,
        // that shows nothing was printed.
        if (!c.printed.empty()) {
            EXPECT_EQ(pieces(run.lines), c.printed) << c.what;
        }
    }
}

TEST(Instructions, OnlyEnterTurnsThePage) {
    test_support::scratch_directory directory;
    directory.enter();
    directory.write("rules.txt", short_lines(20));
    // x and the blank must leave the page standing, the first ENTER turns it, and the second
    // answers the closing prompt. Twenty lines fill the first page exactly, so the trace goes from
    // the cleared second page straight to fclose.
    const auto run = test_support::run_traced([] { Instructions(); }, "x \r\r");
    EXPECT_EQ(run.end, pc::run_end::returned);
    EXPECT_TRUE(test_support::blocks_in_order(
        run.lines, {{R"(fputs "line 20\n")", "gotoxy 49 25",
                     R"(printf "Press ENTER to continue . . .")", "getch 120", "gotoxy 78 25",
                     R"(printf " \b")", "getch 32", "gotoxy 78 25", R"(printf " \b")", "getch 13",
                     "gotoxy 78 25", R"(printf " \b")", "clearviewport", "gotoxy 1 3", "fclose"}}));
}

TEST(RulesFile, EveryLineFitsTheScreenWithItsLineEnd) {
    // Binary mode keeps carriage returns in the text, so a file saved with DOS line ends fails the
    // character check below.
    std::ifstream in(std::string(SKYHURLERS_SOURCE_DIR) + "/rules.txt", std::ios::binary);
    ASSERT_TRUE(in.good());
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        // 78 characters and the line end make 79, the most one piece holds; a longer line would
        // take a second read and upset the page count.
        EXPECT_LE(line.size(), 78u) << "line " << count + 1;
        for (const char c : line) {
            EXPECT_TRUE(c >= 32 && c <= 126) << "line " << count + 1;
        }
    }
    // Without this an empty file would pass, as the loop would have nothing to check.
    EXPECT_GT(count, 0);
}

} // namespace
