// Whole runs of the game from the title screen to the last answer, with
// scripted keys and a fixed clock: the match loop, the falls, the setup
// dialogue, the end screen and the play-again questions.
#include "game/main.h"

#include "support/trace_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using lines = std::vector<std::string>;

// The keys of the whole setup dialogue, without the instructions.
std::string setup(const std::string &name1, const std::string &name2, const std::string &falls,
                  const std::string &gravity = "99", const std::string &wind = "0") {
    // Typed answers end in ENTER (\r), while the leading n and the two spaces are single keys.
    // setup("Ada", "Bob", "1") gives n, Ada, Bob, a space, 99, 0, 0, 1 and a space. The order has
    // to follow the dialogue exactly, because one key too many or too few shifts every later
    // answer.
    return "n" + name1 + "\r" + name2 + "\r" + " " + gravity + "\r" + "0\r" + wind + "\r" + falls +
           "\r" + " ";
}

// One key takes the run past the title screen. It is kept apart from setup because a second match
// in the same run does not show that screen again.
const std::string TITLE = "x";
const std::string DROP_ON_SELF = "0\r0\r"; // speed 0, angle 0: the ball falls on its launcher
// The speed 999 gives up the fall, but the angle is still asked for and read, so its keys must be
// here too.
const std::string ABANDON = "999\r45\r";
const std::string ANY_KEY = " ";

// The trace from the upper name to the lower score. The setcolor line belongs to the lower name: 1
// for player 1 and 6 for player 2. Ada and Cy are the first players in these runs, so either of
// them on the upper line means that player 2 is below. A run with another first name needs that
// name added to the comparison.
lines end_screen(const std::string &upper, char upper_score, const std::string &lower,
                 char lower_score) {
    return {R"(outtextxy 400 100 ")" + upper + '"',
            "settextjustify 0 1",
            std::string(R"(outtextxy 500 100 ")") + upper_score + '"',
            "settextjustify 2 1",
            "setcolor " + std::string(upper == "Ada" || upper == "Cy" ? "6" : "1"),
            R"(outtextxy 400 200 ")" + lower + '"',
            "settextjustify 0 1",
            std::string(R"(outtextxy 500 200 ")") + lower_score + '"'};
}

// One asking of a question. The trace writes the key as a decimal code, so 'y' appears as 121. A
// refused key shows as this block followed by the same block again, with no printf of the key
// between them.
lines prompt_at(int row, const char *question, int key) {
    return {"gotoxy 35 " + std::to_string(row), std::string(R"(printf ")") + question + '"',
            "getch " + std::to_string(key)};
}

// Answering n (110) echoes the key, closes the graphics and returns from the game. "end return" is
// the trace's closing line for a normal return, so this block also shows that nothing else was
// drawn after the answer.
const lines PLAY_AGAIN_NO = {"gotoxy 35 10", R"(printf "Play again? ")",
                             "getch 110",    R"(printf "n")",
                             "closegraph",   "end return"};

// One run and what its trace must show. The blocks prove that something happened and in which
// order; the counts prove how often, and a count of 0 that it did not happen at all, which blocks
// cannot show.
struct match_case {
    const char *what;
    std::string keys;
    long time;
    std::vector<lines> blocks;                       // in this order, each one consecutive
    std::vector<std::pair<std::string, int>> counts; // lines starting so, how many
    pc::run_end end;
};

// Each key string follows the run it describes. A finished fall takes one key and the end screen
// one more, so a match of two falls has ANY_KEY after each shot and another before the play-again
// answer. The clock is fixed because it gives the seed: the time 65543 is 65536 + 7 and must
// appear as "srand 7", so just the low 16 bits count. The dropped ball takes 7 frames, seen as
// seven "delay 15" lines.
TEST(GameMain, WholeRuns) {
    const match_case cases[] = {
        {"one fall: a ball dropped on the firing launcher scores for the opponent",
         TITLE + setup("Ada", "Bob", "1") + DROP_ON_SELF + ANY_KEY + ANY_KEY + "n",
         5,
         {{"registerbgifont", "registerbgidriver", R"(initgraph 0 "")", "time 5", "srand 5",
           "clearviewport", "gotoxy 40 12"},
          {"gotoxy 62 2", R"(printf " Ada ")", "gotoxy 62 3", R"(printf " SPEED: ")"},
          {R"(outtextxy 550 479 "1")", R"(outtextxy 550 479 "0")"},
          end_screen("Bob", '1', "Ada", '0'),
          PLAY_AGAIN_NO},
         {{"delay 15", 7},
          {R"(printf " Ada ")", 1},
          {R"(printf " Bob ")", 0},
          {"sound 100", 1},
          {"printf \"Same settings? \"", 0}},
         pc::run_end::returned},
        {"no falls: the end screen at once, player 2 on the upper line",
         TITLE + setup("Ada", "Bob", "0") + ANY_KEY + "n",
         65536 + 7,
         {{"time 65543", "srand 7"},
          {R"(printf "Thanks, enjoy the game ...")", "getch 32", "clearviewport", "clearviewport",
           "settextstyle 1 0 4", "settextjustify 2 1", "setcolor 6"},
          end_screen("Bob", '0', "Ada", '0'),
          PLAY_AGAIN_NO},
         {{"floodfill", 0}, {"gotoxy 62", 0}, {"rand", 0}},
         pc::run_end::returned},
        {"a tie names player 2 the winner; fall 2 opens with player 2",
         TITLE + setup("Ada", "Bob", "2") + DROP_ON_SELF + ANY_KEY + DROP_ON_SELF + ANY_KEY +
             ANY_KEY + "n",
         5,
         {{R"(printf " Ada ")"},
          {R"(printf " Bob ")"},
          {R"(outtextxy 100 479 "1")", R"(outtextxy 100 479 "0")"},
          end_screen("Bob", '1', "Ada", '1'),
          PLAY_AGAIN_NO},
         {{R"(printf " Ada ")", 1}, {R"(printf " Bob ")", 1}, {"sound 100", 2}},
         pc::run_end::returned},
        {"speed 999 abandons the fall: no shot, no point, the other player opens the next",
         TITLE + setup("Ada", "Bob", "2") + ABANDON + ANY_KEY + DROP_ON_SELF + ANY_KEY + ANY_KEY +
             "n",
         5,
         {{R"(printf " ANGLE: ")", "getch 52", R"(printf "4")", "getch 53", R"(printf "5")",
           "getch 13", "getch 32"},
          {R"(printf " Bob ")"},
          end_screen("Ada", '1', "Bob", '0'),
          PLAY_AGAIN_NO},
         {{R"(printf " Ada ")", 1}, {R"(printf " Bob ")", 1}, {"sound 100", 1}},
         pc::run_end::returned},
        {"y then y: same names and settings, scores reset, no title screen",
         TITLE + setup("Ada", "Bob", "1") + DROP_ON_SELF + ANY_KEY + ANY_KEY + "yy" + DROP_ON_SELF +
             ANY_KEY + ANY_KEY + "n",
         5,
         {end_screen("Bob", '1', "Ada", '0'),
          prompt_at(10, "Play again? ", 'y'),
          {R"(printf "y")"},
          prompt_at(12, "Same settings? ", 'y'),
          {R"(printf "y")"},
          {R"(outtextxy 50 469 "Ada")", R"(outtextxy 100 479 "0")", R"(outtextxy 500 469 "Bob")",
           R"(outtextxy 550 479 "0")"},
          {R"(printf " Ada ")"},
          end_screen("Bob", '1', "Ada", '0'),
          PLAY_AGAIN_NO},
         {{R"(outtextxy 320 66 "VORNE'S")", 1},
          {R"(printf " Do you need to see the instructions? ")", 1},
          {R"(printf " Ada ")", 2},
          {R"(printf " Bob ")", 0}},
         pc::run_end::returned},
        {"y then n: the whole dialogue again from its first question",
         TITLE + setup("Ada", "Bob", "0") + ANY_KEY + "yn" + setup("Cy", "Di", "0") + ANY_KEY + "n",
         5,
         {end_screen("Bob", '0', "Ada", '0'),
          prompt_at(12, "Same settings? ", 'n'),
          {R"(printf "n")", "clearviewport", "gotoxy 1 2",
           R"(printf " Do you need to see the instructions? ")"},
          {R"(printf "Fine.  Now, Cy and Di, I want a clean fight.\n")"},
          end_screen("Di", '0', "Cy", '0'),
          PLAY_AGAIN_NO},
         {{R"(printf " Do you need to see the instructions? ")", 2},
          {R"(outtextxy 320 66 "VORNE'S")", 1}},
         pc::run_end::returned},
        {"Y, x and ENTER repeat a yes/no prompt without an echo",
         TITLE + setup("Ada", "Bob", "0") + ANY_KEY + "Yx\ry" + "N\rxy" + ANY_KEY + "Y\rn",
         5,
         {prompt_at(10, "Play again? ", 'Y'),
          prompt_at(10, "Play again? ", 'x'),
          prompt_at(10, "Play again? ", 13),
          prompt_at(10, "Play again? ", 'y'),
          {R"(printf "y")"},
          prompt_at(12, "Same settings? ", 'N'),
          prompt_at(12, "Same settings? ", 13),
          prompt_at(12, "Same settings? ", 'x'),
          prompt_at(12, "Same settings? ", 'y'),
          {R"(printf "y")", "clearviewport", "settextstyle 1 0 4"},
          prompt_at(10, "Play again? ", 'Y'),
          prompt_at(10, "Play again? ", 13),
          PLAY_AGAIN_NO},
         {{R"(printf "Y")", 0}, {R"(printf "N")", 0}, {R"(printf "x")", 0}, {R"(printf "\r")", 0}},
         pc::run_end::returned},
        {"the instructions asked for without a rules file: the message, ENTER, the names",
         TITLE + "y\r" + setup("Ada", "Bob", "0").substr(1) + ANY_KEY + "n",
         5,
         {{R"(printf " Do you need to see the instructions? ")", "getch 121", R"(printf "y")",
           "clearviewport", R"(fopen "rules.txt" "r" fail)", "gotoxy 1 3",
           R"(printf "The instructions file cannot be found.  Check installation.")",
           "gotoxy 49 25", R"(printf "Press ENTER to continue . . .")", "getch 13", "gotoxy 78 25",
           R"(printf " \b")", "clearviewport", "gotoxy 1 5"},
          PLAY_AGAIN_NO},
         {{"fclose", 0}},
         pc::run_end::returned},
        {"keys running out in the name editor end the run there",
         TITLE + "nAd",
         5,
         {{R"(printf "A")", "getch 100", R"(printf "d")", "end keys"}},
         {{"closegraph", 0}},
         pc::run_end::quit},
    };
    for (const match_case &c : cases) {
        // The game opens rules.txt relative to the current directory, so an empty one makes the
        // fopen fail in the same way wherever the tests are started.
        test_support::scratch_directory directory; // no rules.txt here
        directory.enter();
        // GameMain runs until it returns or asks for a key when none are left. The second way ends
        // as pc::run_end::quit, so a script that is too short fails on the next check instead of
        // hanging.
        const auto run = test_support::run_traced([] { GameMain(); }, c.keys, c.time);
        EXPECT_EQ(run.end, c.end) << c.what;
        // These are EXPECT checks, so one failure still lets the counts and the remaining cases
        // report.
        EXPECT_TRUE(test_support::blocks_in_order(run.lines, c.blocks)) << c.what;
        for (const auto &[prefix, count] : c.counts) {
            // The prefix is matched at the start of a line. "gotoxy 62" therefore covers every row
            // of that column, and "rand" does not count the "srand 7" line, which lets the match
            // without falls demand 0 draws.
            EXPECT_EQ(test_support::count_prefix(run.lines, prefix), count)
                << c.what << ": " << prefix;
        }
    }
}

} // namespace
