// The computer player at the keyboard: whole matches of two computers through
// the harness, a computer's turns that are nothing but keys (the same trace
// when a person types them), and its pace.
#include "base/view.h"
#include "computer/typist.h"
#include "game/main.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/run.h"
#include "support/child_process.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::run_headless_binary;

// The setup dialogue's answers of the person when the computer plays both
// sides: the title, no instructions, gravity, drag, wind level 2 and the falls.
std::string settings(int falls) { return "xn10\r10\r2\r" + std::to_string(falls) + "\r"; }

// Gives the rest of the first line with this prefix, or an empty string when there is none.
// Callers that index into the result must check its size first.
std::string value_after(const std::vector<std::string> &lines, const std::string &prefix) {
    for (const std::string &line : lines) {
        if (line.rfind(prefix, 0) == 0) {
            return line.substr(prefix.size());
        }
    }
    return "";
}

struct match_case {
    const char *level;
    int falls;
    long time;
};

TEST(ComputerMatch, TwoComputersPlayWholeMatchesWhoseScoresAddUp) {
    // The times have to lead to matches in which no fall is given up, because such a fall scores
    // for nobody and the points would no longer add up to the number of falls.
    const match_case cases[] = {{"hard", 3, 11}, {"normal", 2, 12}, {"easy", 2, 13}};
    for (const match_case &match : cases) {
        test_support::scratch_directory dir;
        const auto result = run_headless_binary({"--computer", "both", "--level", match.level,
                                                 "--time", std::to_string(match.time), "--keys",
                                                 settings(match.falls) + "n", "--trace", "-"},
                                                dir.path());
        ASSERT_EQ(result.status, 0) << match.level << ": " << result.err;
        const std::vector<std::string> lines = test_support::split_lines(result.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "end return") << match.level << ": the play-again 'n' ended it";
        const std::string upper = value_after(lines, "outtextxy 500 100 ");
        const std::string lower = value_after(lines, "outtextxy 500 200 ");
        // The traced text keeps its quotes, so a score of 2 is three characters long with the
        // digit at index 1. The check also stops the test before an empty value is indexed.
        ASSERT_EQ(upper.size(), 3u) << match.level;
        ASSERT_EQ(lower.size(), 3u) << match.level;
        EXPECT_EQ((upper[1] - '0') + (lower[1] - '0'), match.falls) << match.level;
        EXPECT_NE(result.out.find("\"Computer 1\""), std::string::npos);
        EXPECT_NE(result.out.find("\"Computer 2\""), std::string::npos);
    }
}

// The keys of a trace, in the order getch returned them.
std::string keys_of(const std::vector<std::string> &lines) {
    std::string keys;
    for (const std::string &line : lines) {
        if (line.rfind("getch ", 0) == 0) {
            // The key's decimal code starts after the six characters of "getch ", so "getch 57"
            // becomes the character '9'. ENTER comes back as 13 in the same way.
            keys += static_cast<char>(std::stoi(line.substr(6)));
        }
    }
    return keys;
}

// The lines keep their order, so comparing two results compares the sequence of events and not
// just their number.
std::vector<std::string> starting_with(const std::vector<std::string> &lines, const char *prefix) {
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        if (line.rfind(prefix, 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

TEST(ComputerTurn, ItsTraceIsThatOfAPersonTypingTheSameKeys) {
    // The person names the other player and fires far off every turn.
    std::string shots;
    // Speed 998 at 45 degrees carries the ball off the far side, so the person's shots leave the
    // scoring to the computer. The keys last for twelve such turns.
    for (int turn = 0; turn < 12; ++turn) {
        shots += "998\r45\r";
    }
    // `person` holds only what the human types: title, instructions, one name, the settings and
    // the shots. The other name is left to the computer, so the same order of keys serves
    // whichever seat the computer has.
    struct seat_case {
        const char *computer;
        const char *level;
        std::string person;
    } cases[] = {
        {"2", "easy", "xnAda\r 10\r10\r2\r2\r " + shots},
        {"2", "hard", "xnAda\r 10\r10\r2\r2\r " + shots},
        {"1", "normal", "xnBob\r 10\r10\r2\r2\r " + shots},
    };
    for (const seat_case &seat : cases) {
        const std::string what =
            std::string("computer as player ") + seat.computer + ", " + seat.level;
        test_support::scratch_directory dir;
        // The first run mixes the person's keys with the computer's. Its trace then supplies all
        // of them to a second run that has no computer player but the same time.
        const auto computer =
            run_headless_binary({"--computer", seat.computer, "--level", seat.level, "--time", "21",
                                 "--keys", seat.person, "--trace", "-"},
                                dir.path());
        ASSERT_EQ(computer.status, 0) << computer.err;
        const std::vector<std::string> lines = test_support::split_lines(computer.out);
        // Without a turn of the computer the two traces could agree while showing nothing about
        // its typing.
        EXPECT_NE(computer.out.find("printf \" Computer \""), std::string::npos)
            << what << ": it had a turn";

        // The file lies in the directory that the second run is given, so the plain name keys.bin
        // is enough there. It holds the keys of both players in the order the game took them.
        test_support::write_whole_file(dir.path() / "keys.bin", keys_of(lines));
        const auto typed = run_headless_binary(
            {"--time", "21", "--keys-file", "keys.bin", "--trace", "-"}, dir.path());
        ASSERT_EQ(typed.status, 0) << typed.err;
        // The complete output is compared, so a single additional line from the computer player
        // would fail the test.
        EXPECT_EQ(computer.out, typed.out) << what;
        // So the game drew the same random numbers: the computer has its own.
        EXPECT_EQ(starting_with(lines, "rand "),
                  starting_with(test_support::split_lines(typed.out), "rand "))
            << what;
    }
}

// Notes when each key came and at which prompt, around the computer's source.
class key_clock final : public pc::key_source {
  public:
    // Both times are in milliseconds on the clock that the backend hands to the key source;
    // `waiting` is the prompt that the key answered.
    struct taken {
        long wait_began;
        long at;
        prompt waiting;
        int key;
    };
    explicit key_clock(pc::key_source &inner) : inner_(inner) {}
    std::optional<int> poll(long now_ms) override {
        // The prompt is read before the inner source is asked, so the key is booked under the
        // prompt that was open when the poll began.
        const prompt waiting = pc::prompt_now().kind;
        const std::optional<int> key = inner_.poll(now_ms);
        // A poll without a key leaves no record, but its empty answer is still passed on, so the
        // game sees exactly what the inner source gives.
        if (key) {
            keys.push_back({wait_began_, now_ms, waiting, *key});
        }
        return key;
    }
    bool ended() const override { return inner_.ended(); }
    // The start of the wait is noted for the record and must also reach the inner source, which
    // would otherwise not learn that a wait has begun.
    void key_wait_begins(long now_ms) override {
        wait_began_ = now_ms;
        inner_.key_wait_begins(now_ms);
    }
    long next_due_ms() const override { return inner_.next_due_ms(); }

    std::vector<taken> keys;

  private:
    // Held by reference and not owned: the inner source has to outlive the clock. The test
    // declares the script, the typist and the clock in that order, so they are destroyed in
    // reverse.
    pc::key_source &inner_;
    long wait_began_ = 0;
};

TEST(ComputerTurn, TypesAtAPersonsPace) {
    pc::headless::script_keys script(settings(1) + "n");
    pc::headless::backend headless(script, 31);
    computer::seats both;
    both.plays[0] = both.plays[1] = true;
    computer::typist typist(script, both, 31);
    key_clock clock(typist);
    // The backend is built on the bare script and switched to the clock before the game runs. From
    // then on a poll goes through the clock to the typist, which was given the script for the
    // person's keys.
    headless.use_keys(clock);
    ASSERT_EQ(pc::run(headless, [] { GameMain(); }), pc::run_end::returned);

    int speed_prompts = 0;
    for (std::size_t index = 0; index < clock.keys.size(); ++index) {
        const key_clock::taken &key = clock.keys[index];
        // A key opens a prompt if it is the very first, follows an ENTER (13) or comes at another
        // kind of prompt. The ENTER test separates two prompts of the same kind in a row, such as
        // the two names. Index 0 is tested first, so that index - 1 is never read there.
        const bool first_of_prompt = index == 0 || clock.keys[index - 1].key == 13 ||
                                     clock.keys[index - 1].waiting != key.waiting;
        // An opening key is timed from the start of its wait, a later one from the key before it:
        // keys at 5000 and 5200 give 200, inside the 150 to 300 allowed between keys.
        const long waited =
            first_of_prompt ? key.at - key.wait_began : key.at - clock.keys[index - 1].at;
        // Only the opening key of a speed prompt is held to the longer pause. The speed's other
        // digits and its ENTER fall through to the typing limits below.
        if (key.waiting == prompt::speed && first_of_prompt) {
            ++speed_prompts;
            EXPECT_GE(waited, 900) << "a pause to think before the speed";
            EXPECT_LE(waited, 1800);
        } else if (key.waiting == prompt::name || key.waiting == prompt::speed ||
                   key.waiting == prompt::angle) {
            // The opening keys of the name and angle prompts have no limits here; only the gaps
            // within the typing are checked.
            if (!first_of_prompt) {
                EXPECT_GE(waited, 150) << "key " << index;
                EXPECT_LE(waited, 300) << "key " << index;
            }
        } else if (key.waiting == prompt::fallover || key.waiting == prompt::matchover) {
            // Only a lower limit applies here. The setup prompts match none of these branches, so
            // their keys go unchecked.
            EXPECT_GE(waited, 1500) << "time to look before the match goes on";
        }
    }
    // Guards against an empty pass: with no speed prompt in the record, the pause checks above
    // would never have run.
    EXPECT_GE(speed_prompts, 1);
}

} // namespace
