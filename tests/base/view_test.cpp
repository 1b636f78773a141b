// The game's view: each wait of a whole match marked with its prompt and its
// player, the fall's launchers and weather and the turn's ground as the game
// holds them, and no mark left once a wait is over.
#include "base/view.h"
#include "game/main.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/run.h"
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct mark {
    prompt waiting;
    int player;
    bool operator==(const mark &other) const {
        return waiting == other.waiting && player == other.player;
    }
};

// Passes a script's keys on and notes what the view shows as each is taken.
class view_watcher final : public pc::key_source {
  public:
    explicit view_watcher(pc::key_source &inner) : inner_(inner) {}
    std::optional<int> poll(long now_ms) override {
        const std::optional<int> key = inner_.poll(now_ms);
        if (key) {
            const gameview &view = GameView();
            marks.push_back({pc::prompt_now().kind, pc::prompt_now().player});
            if (pc::prompt_now().kind == prompt::speed) {
                at_speed.push_back(view);
            }
        }
        return key;
    }
    bool ended() const override { return inner_.ended(); }

    std::vector<mark> marks;
    std::vector<gameview> at_speed;

  private:
    pc::key_source &inner_;
};

TEST(GameView, MarksEveryWaitOfAMatchWithItsPrompt) {
    // Two names, gravity 10, drag 10, wind level 2, one fall; player 1's
    // ball lands short, player 2 gives the fall up; then no other match.
    pc::headless::script_keys script("xnA\rB\r 10\r10\r2\r1\r 30\r45\r999\r1\r  n");
    view_watcher watcher(script);
    pc::headless::backend headless(watcher, 77);
    pc::trace_to_memory();
    ASSERT_EQ(pc::run(headless, [] { GameMain(); }), pc::run_end::returned);
    const std::string trace = pc::traced_text();
    pc::trace_off();

    const mark none{prompt::none, 0};
    std::vector<mark> expected = {{prompt::title, 0}, {prompt::yesno, 0}, {prompt::name, 0},
                                  {prompt::name, 0},  {prompt::name, 1},  {prompt::name, 1},
                                  {prompt::notice, 0}};
    expected.insert(expected.end(), 10, none); // gravity, drag, wind and falls
    expected.push_back({prompt::notice, 0});
    expected.insert(expected.end(), 3, {prompt::speed, 0});
    expected.insert(expected.end(), 3, {prompt::angle, 0});
    expected.insert(expected.end(), 4, {prompt::speed, 1});
    expected.insert(expected.end(), 2, {prompt::angle, 1});
    expected.push_back({prompt::fallover, 0});
    expected.push_back({prompt::matchover, 0});
    expected.push_back({prompt::yesno, 0});
    ASSERT_EQ(watcher.marks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(watcher.marks[i] == expected[i]) << "key " << i;
    }
    EXPECT_EQ(pc::prompt_now().kind, prompt::none) << "every mark is gone with its wait";

    ASSERT_FALSE(watcher.at_speed.empty());
    const gameview &turn = watcher.at_speed.front();
    EXPECT_EQ(turn.gravity, 10);
    EXPECT_FLOAT_EQ(turn.drag, 0.01f);
    EXPECT_EQ(turn.foot_column[0], 18);
    EXPECT_EQ(turn.foot_column[1], 621);
    EXPECT_EQ(turn.facing[0], 1);
    EXPECT_EQ(turn.facing[1], -1);
    EXPECT_EQ(turn.radius[0], 16);
    EXPECT_EQ(turn.foot_row[0], turn.ground[18]) << "the launchers stand on the fresh field";
    EXPECT_EQ(turn.foot_row[1], turn.ground[621]);
    // The wind the view shows is the one the arrow was drawn for: its shaft's
    // tip is (639 + 5 * wind) / 2 on row 473.
    const std::string tip = " " + std::to_string((639 + 5 * turn.wind) / 2) + " 473\n";
    EXPECT_NE(trace.find("line " + std::to_string((639 - 5 * turn.wind) / 2) + " 473" + tip),
              std::string::npos);
    const gameview &next = watcher.at_speed.back();
    EXPECT_EQ(next.fall, turn.fall) << "both turns are of one fall";
    EXPECT_NE(std::vector<int16>(next.ground, next.ground + FIELD_WIDTH),
              std::vector<int16>(turn.ground, turn.ground + FIELD_WIDTH))
        << "the second turn sees the first one's crater";
}

} // namespace
