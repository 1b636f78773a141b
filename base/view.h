// What the game shows of itself to a player that is not at the keyboard: the
// prompt it waits at and the field of the current turn. The game only writes
// plain values into it; nothing read from it changes the game. It sits at the
// bottom of the game so that the dialogue's prompts can mark themselves too.
#pragma once

#include "base/values.h"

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

struct gameview {
    prompt waiting = prompt::none;
    int player = 0; // whose name, speed or angle: 0 left, 1 right
    int serial = 0; // counts the prompts begun, so one can be told from the next of its kind
    int fall = 0;   // counts every fall since start-up
    int wind = 0;
    int gravity = 0;
    float drag = 0.0f;
    int16 foot_column[2] = {}; // where each launcher stands
    int16 foot_row[2] = {};
    int16 radius[2] = {};
    int16 facing[2] = {};           // +1 fires toward larger x, -1 toward smaller x
    int16 ground[FIELD_WIDTH] = {}; // craters included, as the turn began
};

const gameview &GameView();

// Marks the prompt the game waits at while the object lives.
class promptmark {
  public:
    explicit promptmark(prompt kind, int player = 0);
    ~promptmark();
    promptmark(const promptmark &) = delete;
    promptmark &operator=(const promptmark &) = delete;

  private:
    prompt before;
    int playerbefore;
};

// A new fall: its weather, then each launcher. Then each turn: the ground.
void ShowWeather(int wind, int gravity, float drag);
void ShowLauncher(int player, int16 foot_column, int16 foot_row, int16 radius, int16 facing);
void ShowGround(const int16 *ground);
