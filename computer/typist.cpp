// A plan of timed keys is made when the game starts to wait at one of the
// computer's prompts; its keys are handed out as their times come. The
// person's keys wait meanwhile, so a script's keys all go to the person's prompts.
#include "computer/typist.h"

#include "base/view.h"
#include "platform/pc.h"

#include <string>

namespace computer {

namespace {

// A person's pace, in milliseconds: a pause to think, then a few keys a second.
struct pause {
    int least;
    int most;
};
constexpr pause THINK_NAME = {600, 1100};
constexpr pause THINK_SPEED = {900, 1800};
constexpr pause THINK_ANGLE = {300, 700};
constexpr pause WATCH = {1500, 2500}; // before the key that moves a match on
constexpr pause BETWEEN_KEYS = {150, 300};

// A whole number 0..999 as the editors take it, without leading zeros.
std::string digits(int value) {
    std::string text;
    do {
        text.insert(text.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value > 0);
    return text;
}

const char *name_for(const seats &choice, int player) {
    if (!choice.both()) {
        return "Computer";
    }
    return player == 0 ? "Computer 1" : "Computer 2";
}

bool own_player(const seats &choice) { return choice.plays[pc::prompt_now().player]; }

} // namespace

typist::typist(pc::key_source &person, const seats &choice, long seed)
    : person_(person), choice_(choice), pace_(static_cast<std::uint64_t>(seed) ^ 0x9e3779b9u) {
    for (int player = 0; player < 2; ++player) {
        if (choice.plays[player]) {
            aimers_[player].emplace(choice.skill, static_cast<std::uint64_t>(seed) * 2 +
                                                      static_cast<unsigned>(player));
        }
    }
}

bool typist::answers_now() const {
    switch (pc::prompt_now().kind) {
    case prompt::name:
    case prompt::speed:
    case prompt::angle:
        return own_player(choice_);
    case prompt::notice:
    case prompt::fallover:
    case prompt::matchover:
        return choice_.both();
    default:
        return false;
    }
}

void typist::type(long start_ms, int think_ms, const std::string &text) {
    long due = start_ms + think_ms;
    for (const char letter : text) {
        keys_.push_back({due, static_cast<unsigned char>(letter)});
        due += pace_.between(BETWEEN_KEYS.least, BETWEEN_KEYS.most);
    }
    keys_.push_back({due, pc::KEY_ENTER});
}

void typist::plan(long now_ms) {
    keys_.clear();
    next_ = 0;
    const int player = pc::prompt_now().player;
    switch (pc::prompt_now().kind) {
    case prompt::name:
        type(now_ms, pace_.between(THINK_NAME.least, THINK_NAME.most), name_for(choice_, player));
        break;
    case prompt::speed: {
        const shot chosen = aimers_[player]->decide(GameView(), player);
        angle_ = chosen.angle;
        type(now_ms, pace_.between(THINK_SPEED.least, THINK_SPEED.most), digits(chosen.speed));
        break;
    }
    case prompt::angle:
        type(now_ms, pace_.between(THINK_ANGLE.least, THINK_ANGLE.most),
             digits(angle_.value_or(FAVOURITE_ANGLE)));
        angle_.reset();
        break;
    default:
        keys_.push_back({now_ms + pace_.between(WATCH.least, WATCH.most), pc::KEY_ENTER});
        break;
    }
}

void typist::plan_once(long now_ms) {
    if (pc::prompt_now().serial != planned_for_) {
        plan(now_ms);
        planned_for_ = pc::prompt_now().serial;
    }
}

void typist::key_wait_begins(long now_ms) {
    if (answers_now()) {
        plan_once(now_ms);
        return;
    }
    keys_.clear();
    next_ = 0;
    person_.key_wait_begins(now_ms);
}

std::optional<int> typist::poll(long now_ms) {
    if (!answers_now()) {
        return person_.poll(now_ms);
    }
    plan_once(now_ms);
    if (!planned() || keys_[next_].due_ms > now_ms) {
        return std::nullopt;
    }
    return keys_[next_++].key;
}

bool typist::ended() const { return !answers_now() && person_.ended(); }

long typist::next_due_ms() const {
    if (!answers_now()) {
        return person_.next_due_ms();
    }
    return planned() ? keys_[next_].due_ms : -1;
}

} // namespace computer
