// The one view of the game, written at its prompts, turns and falls.
#include "game/view.h"

#include <algorithm>

namespace {

// This single object holds the state that GameView hands out by const reference, so a reader who
// keeps the reference sees each later prompt, fall and ground.
gameview shown;

} // namespace

const gameview &GameView() { return shown; }

// The earlier prompt and player are saved, so nested marks restore them in reverse order.
promptmark::promptmark(prompt kind, int player)
    : before(shown.waiting), playerbefore(shown.player) {
    shown.waiting = kind;
    shown.player = player;
}

promptmark::~promptmark() {
    shown.waiting = before;
    shown.player = playerbefore;
}

void ShowFall(launcher **playerptrs, int wind, int gravity, float drag) {
    ++shown.fall;
    shown.wind = wind;
    shown.gravity = gravity;
    shown.drag = drag;
    for (int i = 0; i < 2; ++i) {
        shown.XCo[i] = playerptrs[i]->XCo;
        shown.YCo[i] = playerptrs[i]->YCo;
        shown.radius[i] = playerptrs[i]->radius;
        shown.hand[i] = playerptrs[i]->hand;
    }
}

void ShowGround(const int16 *ground) { std::copy(ground, ground + FIELD_WIDTH, shown.ground); }
