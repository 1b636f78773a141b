// The game's main routine: start-up, the title screen, then match after match
// until the players decline another. All game state lives here.
#include "game/main.h"

#include "actors/launcher.h"
#include "base/values.h"
#include "base/view.h"
#include "dialogue/screens.h"
#include "dialogue/settings.h"
#include "field/field.h"
#include "game/turn.h"
#include "platform/pc.h"

namespace {

// GameMain keeps both launchers, the ground and the settings as locals outside the match loop, so
// a rematch with the same settings simply finds the old values still there. Each match resets the
// launchers through setparams, then each fall makes a new ground, stands the launchers on it and
// hands everything to Operate. The points left in the launchers choose the winner for DisplayEnd.
// AskYes drives the repetition, and its yes is stored as 0.
constexpr int LEFT_COLUMN = 18;
constexpr int RIGHT_COLUMN = RIGHT - LEFT_COLUMN;

// Asks at (35, row) until the key is 'y' or 'n', echoes it and says whether it was 'y'.
bool AskYes(int row, const char *question, char &againchar) {
    // The mark tells the view that a yes or no is awaited, and its destructor takes that back on
    // return.
    const promptmark at(prompt::yesno);
    againchar = 'a';
    bool yes = false;
    while (againchar != 'y' && againchar != 'n') {
        pc::gotoxy(35, row);
        pc::printf("%s", question);
        againchar = static_cast<char>(pc::getch());
        yes = againchar == 'y';
    }
    pc::printf("%c", againchar);
    againchar = 'a';
    return yes;
}

} // namespace

int GameMain() {
    int driver = 0;
    int mode = 0;
    int again = 0;
    int windset = 0;
    int gravity = 0;
    float drag = 0.0f;
    int numfalls = 0;
    int16 ground[FIELD_WIDTH] = {};

    pc::registerbgifont(pc::triplex_font);
    pc::registerbgidriver(pc::EGAVGA_driver);
    pc::initgraph(&driver, &mode, "");
    // Only the low 16 bits of the clock seed the generator, so the times 1 and 65537 give the same
    // sequence.
    pc::srand(static_cast<unsigned>(pc::time(nullptr)) & 0xFFFFu);

    char againchar = 'a';
    int againsettings = 1;
    launcher players[2];
    launcher *playerptrs[2] = {&players[0], &players[1]};
    DisplayIntro();

    do {
        players[0].setparams(BLUE, 1);
        players[1].setparams(BROWN, -1);
        if (againsettings != 0) {
            GetSettings(&windset, &gravity, &drag, playerptrs, &numfalls);
        }
        // Operate flips the sign before it uses it, so -1 lets players[0] open the first fall. The
        // value carries over, so the next fall opens with the player who did not take the last
        // turn.
        int turn = -1;
        for (int i = 1; i <= numfalls; ++i) {
            // The remainder is 0 to 319, so this lies between 80 and 399.
            const int GROUND = pc::rand() % 320 + 80;
            PutField(ground, GROUND);
            players[0].putposition(LEFT_COLUMN, ground[LEFT_COLUMN]);
            players[1].putposition(RIGHT_COLUMN, ground[RIGHT_COLUMN]);
            Operate(&turn, ground, playerptrs, windset, gravity, drag);
        }

        launcher *winner = playerptrs[1];
        launcher *loser = playerptrs[0];
        if (players[0].points > players[1].points) {
            winner = playerptrs[0];
            loser = playerptrs[1];
        }
        DisplayEnd(winner, loser);

        again = AskYes(10, "Play again? ", againchar) ? 0 : 1;
        if (again == 0) {
            againsettings = AskYes(12, "Same settings? ", againchar) ? 0 : 1;
        }
    } while (again == 0);

    pc::closegraph();
    return 0;
}
