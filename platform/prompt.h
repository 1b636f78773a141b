// The prompt the game waits at, and whose it is: a plain value the game marks
// at its waits (base/view.h) and the key sources around it read, a computer
// player or a network client, without knowing the game. Marking it is no call
// of the PC's and is never traced.
#pragma once

namespace pc {

// The waits a player may answer. Prompts not listed here show as none.
enum class prompt {
    none,
    title,     // any key on the title screen
    yesno,     // a y/n question
    name,      // a player's name
    notice,    // any key after a notice of the setup dialogue
    speed,     // the speed of the player at turn
    angle,     // the angle of the player at turn
    fallover,  // any key after a fall
    matchover, // any key on the end screen
};

struct waiting_prompt {
    prompt kind = prompt::none;
    int player = 0; // whose name, speed or angle: 0 left, 1 right
    int serial = 0; // counts the prompts begun, so one can be told from the next of its kind
};

// The prompt of the wait going on now; the game's marks write it.
waiting_prompt &prompt_now();

} // namespace pc
