// The one view of the game, written at its prompts, turns and falls.
#include "base/view.h"

#include <algorithm>

namespace {

gameview shown;

} // namespace

const gameview &GameView() { return shown; }

promptmark::promptmark(prompt kind, int player) : before(pc::prompt_now()) {
    pc::waiting_prompt &now = pc::prompt_now();
    now.kind = kind;
    now.player = player;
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

void ShowLauncher(int player, int16 foot_x, int16 foot_y, int16 radius, int16 facing) {
    shown.foot_x[player] = foot_x;
    shown.foot_y[player] = foot_y;
    shown.radius[player] = radius;
    shown.facing[player] = facing;
}

void ShowGround(const int16 *ground) { std::copy(ground, ground + FIELD_WIDTH, shown.ground); }
