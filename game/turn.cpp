// One fall: the wind, then turn after turn of speed, angle and flight until a
// launcher is hit or the player at turn abandons the fall with the speed 999.
#include "game/turn.h"

#include "actors/ball.h"
#include "base/view.h"
#include "dialogue/keyboard.h"
#include "field/score.h"
#include "game/flight.h"
#include "platform/pc.h"

namespace {

// Operate runs a fall with one wind, drawn before the first turn. Each turn flips the sign in
// turn, reads a speed and an angle through AskNumber, flies a ball with Shoot and then asks the
// ball whether it hit. Alongside the drawing it keeps the game's view up to date through ShowFall,
// ShowGround and the prompt marks.
constexpr float ABANDON_SPEED = 999.0f;
constexpr int PROMPT_COLUMN = 62;
constexpr const char *BLANK_PROMPT_LINE = "                 ";

void ShowFall(launcher **playerptrs, int wind, int gravity, float drag) {
    ShowWeather(wind, gravity, drag);
    for (int i = 0; i < 2; ++i) {
        const launcher *shown = playerptrs[i];
        ShowLauncher(i, shown->XCo, shown->YCo, shown->radius, shown->hand);
    }
}

int AskNumber(prompt kind, int player, char *number) {
    // The mark lasts until GetNum has returned, so the view names the awaited number and its
    // player for the whole of the typing.
    const promptmark at(kind, player);
    return GetNum(3, number);
}

} // namespace

void Operate(int *turn, int16 *ground, launcher **playerptrs, int windset, int gravity,
             float drag) {
    char number[7];
    int hit = 0;
    const int wind = SetWind(windset, playerptrs);
    PutScore(playerptrs);
    ShowFall(playerptrs, wind, gravity, drag);
    while (hit == 0) {
        *turn *= -1;
        // A turn of 1 is player 0 and -1 is player 1.
        const int playerturn = *turn == 1 ? 0 : 1;
        const int otherplayer = 1 - playerturn;
        launcher *firing = playerptrs[playerturn];
        launcher *other = playerptrs[otherplayer];

        for (int row = 2; row <= 4; ++row) {
            pc::gotoxy(PROMPT_COLUMN, row);
            pc::printf("%s", BLANK_PROMPT_LINE);
        }
        playerptrs[0]->draw();
        playerptrs[1]->draw();
        pc::gotoxy(PROMPT_COLUMN, 2);
        pc::printf(" %s ", firing->name);
        pc::gotoxy(PROMPT_COLUMN, 3);
        pc::printf(" SPEED: ");
        // The flight gets the ground as writable, so the view's copy is refreshed every turn.
        ShowGround(ground);
        const auto speed = static_cast<float>(AskNumber(prompt::speed, playerturn, number));
        pc::gotoxy(PROMPT_COLUMN, 4);
        pc::printf(" ANGLE: ");
        const auto angle = static_cast<float>(AskNumber(prompt::angle, playerturn, number));
        // Tested only after the angle too has been entered; no ball is made. The exact comparison
        // holds because a float represents 999 exactly.
        if (speed == ABANDON_SPEED) {
            break;
        }

        // The sign of the turn mirrors the shot: a speed of 50 goes in as -50 for player 1.
        ball shot(firing->XCo, firing->YCo - firing->radius, *turn * static_cast<double>(speed),
                  static_cast<double>(angle), DARKGRAY);
        firing->shoot();
        Shoot(&shot, static_cast<float>(gravity), drag, static_cast<float>(wind), ground, firing);
        // The second question is put only when the first answers 0.
        if (shot.didhit(firing, other) != 0) {
            hit = 1;
        } else if (shot.didhit(other, firing) != 0) {
            hit = 1;
        }
        PutScore(playerptrs);
    }
    const promptmark at(prompt::fallover);
    pc::getch();
}
