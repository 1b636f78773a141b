// The setup dialogue of a match: the instructions on request, both names, then
// gravity, drag, wind level and the number of falls, each on a cleared screen.
#include "dialogue/settings.h"

#include "base/view.h"
#include "dialogue/instructions.h"
#include "dialogue/keyboard.h"
#include "platform/pc.h"

namespace {

// GetString adds a terminator, so each name buffer must hold at least 16 characters.
constexpr int NAME_LENGTH = 15;
// The answer has at most two digits, so drag runs from 0 to 0.099.
constexpr double DRAG_PER_UNIT = 0.001;

// Each question starts on a black screen with its first line at (1, row).
void Ask(int row, const char *text) {
    pc::clearviewport();
    pc::gotoxy(1, row);
    // The text goes in as an argument, so a percent sign in a question is printed and not read as
    // a format.
    pc::printf("%s", text);
}

bool AskYesNo() {
    // The mark has a name so that it lives until the return; an unnamed temporary would be gone
    // before the key is read.
    const promptmark at(prompt::yesno);
    return YesNo('y', 'n') != 0;
}

// player counts from 0, as playerptrs does. Kind 0 takes every character, but ENTER counts only
// after at least one.
void AskName(int player, char *name) {
    const promptmark at(prompt::name, player);
    GetString(NAME_LENGTH, 0, name);
}

void AwaitKey() {
    const promptmark at(prompt::notice);
    pc::getch();
}

} // namespace

void GetSettings(int *windset, int *gravity, float *drag, launcher **playerptrs, int *numfalls) {
    // Each buffer has room for the digits GetNum is asked for plus the terminator.
    char gravitystring[3];
    char dragstring[3];
    char windstring[2];
    char fallstring[2];

    Ask(2, " Do you need to see the instructions? ");
    if (AskYesNo()) {
        Instructions();
    }

    Ask(5, "PLAYER 1, I don't want to keep calling you 'PLAYER 1',");
    pc::gotoxy(1, 6);
    pc::printf("Please tell me your name (I suggest 'Mr. Brambley'): ");
    AskName(0, playerptrs[0]->name);

    Ask(8, "PLAYER 2, we've known each other for at lease a");
    pc::gotoxy(1, 9);
    pc::printf("minute ... and 'PLAYER 2' is so impersonal.");
    pc::gotoxy(1, 10);
    pc::printf("Pray, tell me your name too (I suggest 'Miss Quillon'): ");
    AskName(1, playerptrs[1]->name);

    pc::clearviewport();
    pc::gotoxy(1, 12);
    pc::printf("Fine.  Now, %s and %s, I want a clean fight.\n", playerptrs[0]->name,
               playerptrs[1]->name);
    pc::printf("Nothing dirty and NO trash talk!");
    AwaitKey();

    Ask(14, "One of you decide on the gravity constant (let me suggest 10): ");
    *gravity = GetNum(2, gravitystring);

    // An answer of 10 becomes 10 * 0.001 = 0.01.
    Ask(16, "Now, the other one (not you, 'gravity man'), choose a drag constant\n");
    pc::printf("(something like 10): ");
    *drag = static_cast<float>(GetNum(2, dragstring) * DRAG_PER_UNIT);

    // GetNum lets any digit through, so the remainder folds it into 0 to 2: 3 becomes 0 and 5
    // becomes 2.
    Ask(18, "... and how windy d'y'all want it (0 = none, 1 = some, 2 = lots)? ");
    *windset = GetNum(1, windstring) % 3;

    // One digit keeps the number within 0 to 9.
    Ask(20, "How many total hits until I cancel the proceedings? ");
    *numfalls = GetNum(1, fallstring);

    pc::clearviewport();
    pc::gotoxy(50, 24);
    pc::printf("Thanks, enjoy the game ...");
    AwaitKey();
    pc::clearviewport();
}
