// The title screen and the end screen of a match.
#pragma once

#include "actors/launcher.h"

void DisplayIntro();
void DisplayEnd(launcher *winnerptr, launcher *loserptr);
