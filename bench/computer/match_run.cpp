// The match runs through the same typist as the harness's --computer both; a
// key source around it notes each prompt's keys and times the planning that
// happens inside it at the speed prompt.
#include "bench/computer/match_run.h"

#include "computer/typist.h"
#include "game/main.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/run.h"

#include <chrono>
#include <optional>

namespace computer_bench {

namespace {

// Runs `call`, adding the time it takes to the turn's decision while the
// game waits at a speed prompt.
template <typename Call>
auto timed(std::optional<turn_record> &turn, Call call) {
    // The prompt is looked at before the call, so the time is charged to the prompt at which the
    // call began.
    const bool deciding = pc::prompt_now().kind == prompt::speed;
    const auto start = std::chrono::steady_clock::now();
    auto result = call();
    if (deciding && turn) {
        turn->decision_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    return result;
}

// Passes every call on to the inner source and returns its answers unchanged. A turn opens when
// the game starts waiting at a new speed prompt, gathers its keys through poll and closes at the
// Enter of the angle prompt. Between turns `turn_` is empty. The inner source and the record are
// held by reference and must outlive it.
class observer final : public pc::key_source {
  public:
    observer(pc::key_source &inner, match_record &record) : inner_(inner), record_(record) {}

    std::optional<int> poll(long now_ms) override {
        const std::optional<int> key = timed(turn_, [&] { return inner_.poll(now_ms); });
        if (key) {
            take(*key);
        }
        return key;
    }
    bool ended() const override { return inner_.ended(); }
    void key_wait_begins(long now_ms) override {
        const gameview &view = GameView();
        // One speed prompt can bring several key waits, and its serial tells a new prompt from
        // another wait at the same one. The turn has to be opened before the timed call below, or
        // planning done inside that call would be charged to no turn.
        if (pc::prompt_now().kind == prompt::speed && pc::prompt_now().serial != speed_serial_) {
            begin_turn(view);
        }
        // The lambda returns a dummy 0 because timed stores the result of its call, which can't be
        // void.
        timed(turn_, [&] {
            inner_.key_wait_begins(now_ms);
            return 0;
        });
        if (pc::prompt_now().kind == prompt::matchover) {
            record_.ended = true;
        }
    }
    long next_due_ms() const override { return inner_.next_due_ms(); }

  private:
    void begin_turn(const gameview &view) {
        speed_serial_ = pc::prompt_now().serial;
        // The view counts falls since start-up and goes on counting across matches. It therefore
        // only signals a change of fall, and the number within the match comes from the size of
        // the record.
        if (view.fall != fall_number_) {
            fall_number_ = view.fall;
            record_.falls.emplace_back();
            record_.falls.back().first_side = pc::prompt_now().player;
            record_.falls.back().first_view = view;
            own_shots_[0] = own_shots_[1] = 0;
        }
        // A copy, because the flight is computed only once the angle is typed and has to use the
        // field this turn began with.
        turn_view_ = view;
        turn_.emplace();
        turn_->fall = static_cast<int>(record_.falls.size());
        turn_->side = pc::prompt_now().player;
        turn_->own_shot = ++own_shots_[pc::prompt_now().player];
        typed_.clear();
        ++record_.falls.back().turns;
    }

    // Keys at other prompts, such as the title or the settings, are ignored. At a speed prompt 4,
    // 5 and Enter give speed 45 and empty the text for the angle. std::stoi throws on empty text,
    // so Enter must follow at least one digit.
    void take(int key) {
        const prompt waiting = pc::prompt_now().kind;
        if ((waiting != prompt::speed && waiting != prompt::angle) || !turn_) {
            return;
        }
        if (key != pc::KEY_ENTER) {
            typed_ += static_cast<char>(key);
            return;
        }
        if (waiting == prompt::speed) {
            turn_->speed = std::stoi(typed_);
            typed_.clear();
            return;
        }
        turn_->angle = std::stoi(typed_);
        // The outcome comes from flying the typed shot here on the copied field, not from asking
        // the game.
        turn_->foreseen =
            computer::fly(computer::field_for(turn_view_, turn_->side), turn_->speed, turn_->angle);
        fall_record &fall = record_.falls.back();
        fall.last_side = turn_->side;
        // Giving up is tested before the flight's outcome, so a flight computed for that speed
        // can't be recorded as a hit. A plain miss changes nothing, and the fall stays unended
        // until a later turn.
        if (turn_->speed == computer::GIVE_UP_SPEED) {
            fall.ending = fall_ending::given_up;
        } else if (turn_->foreseen.result == computer::outcome::hit) {
            fall.ending = fall_ending::hit;
        } else if (turn_->foreseen.result == computer::outcome::own_goal) {
            fall.ending = fall_ending::own_goal;
        }
        record_.turns.push_back(*turn_);
        turn_.reset();
    }

    pc::key_source &inner_;
    match_record &record_;
    int speed_serial_ = -1;
    int fall_number_ = 0;
    int own_shots_[2] = {0, 0};
    gameview turn_view_;
    std::optional<turn_record> turn_;
    std::string typed_;
};

} // namespace

// The order of the draws decides which match an index stands for, so changing it changes every
// seeded match. Index 5 uses seed 5 in the held-out set and 7000006 in the tuning set.
match_settings seeded_match(bool tuning, int index, computer::level skill) {
    computer::generator draw(static_cast<std::uint64_t>(index) + (tuning ? 7000001u : 0u));
    match_settings settings;
    settings.clock_value = draw.between(0, 65535);
    settings.gravity = draw.between(0, 99);
    settings.drag_units = draw.between(0, 99);
    settings.windset = draw.between(0, 2);
    settings.skill = skill;
    return settings;
}

// With the default settings the person's script is x, n, 10, 10, 2, 9 and a final n, with Enter
// after each number.
match_record play_match(const match_settings &settings) {
    match_record record;
    // The person's part: the title, no instructions, the settings, and no
    // second match.
    pc::headless::script_keys person(
        "xn" + std::to_string(settings.gravity) + "\r" + std::to_string(settings.drag_units) +
        "\r" + std::to_string(settings.windset) + "\r" + std::to_string(settings.falls) + "\rn");
    pc::headless::backend headless(person, settings.clock_value);
    computer::seats both;
    both.plays[0] = both.plays[1] = true;
    both.skill = settings.skill;
    computer::typist typist(person, both, settings.clock_value);
    observer watching(typist, record);
    // The backend was built on the person's keys alone. From here it reads through the observer,
    // which asks the typist, which was given the person's script.
    headless.use_keys(watching);
    headless.on_key_wait([&] {
        // Counts finished turns, so two computers that keep missing can't hold the run up forever.
        if (record.turns.size() >= static_cast<std::size_t>(MATCH_TURN_BOUND)) {
            throw pc::quit{};
        }
    });
    pc::run(headless, [] { GameMain(); });
    return record;
}

} // namespace computer_bench
