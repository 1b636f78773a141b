// The one view of the game, written at its prompts, turns and falls.
#include "base/view.h"

#include <algorithm>

namespace {

// Holds the single view that the Show functions overwrite in place and GameView hands out by const
// reference, so a reader that needs an earlier turn's state has to copy it.
gameview shown;

} // namespace

const gameview &GameView() { return shown; }

promptmark::promptmark(prompt kind, int player) : before(pc::prompt_now()) {
    pc::waiting_prompt &now = pc::prompt_now();
    now.kind = kind;
    now.player = player;
    // The destructor puts back kind and player but not the serial, so two marks of the same kind
    // can still be told apart.
    ++now.serial;
}

promptmark::~promptmark() {
    pc::waiting_prompt &now = pc::prompt_now();
    now.kind = before.kind;
    now.player = before.player;
}

void ShowWeather(int wind, int gravity, float drag) {
    ++shown.fall;
    shown.wind = wind;
    shown.gravity = gravity;
    shown.drag = drag;
}

void ShowLauncher(int player, int16 foot_column, int16 foot_row, int16 radius, int16 facing) {
    shown.foot_column[player] = foot_column;
    shown.foot_row[player] = foot_row;
    shown.radius[player] = radius;
    shown.facing[player] = facing;
}

void ShowGround(const int16 *ground) { std::copy(ground, ground + FIELD_WIDTH, shown.ground); }
