// What the game shows of itself to a player that is not at the keyboard: the
// prompt it waits at (pc::prompt_now) and the field of the current turn. The game only writes
// plain values into it; nothing read from it changes the game. It sits at the
// bottom of the game so that the dialogue's prompts can mark themselves too.
#pragma once

#include "base/values.h"
#include "platform/prompt.h"

// The prompts live with the platform, where the key sources read them.
using pc::prompt;

struct gameview {
    int fall = 0; // counts every fall since start-up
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
    pc::waiting_prompt before;
};

// A new fall: its weather, then each launcher. Then each turn: the ground.
void ShowWeather(int wind, int gravity, float drag);
void ShowLauncher(int player, int16 foot_column, int16 foot_row, int16 radius, int16 facing);
void ShowGround(const int16 *ground);
