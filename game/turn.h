// One fall, turn by turn, until a hit or until the player at turn abandons it.
#pragma once

#include "actors/launcher.h"
#include "base/values.h"

void Operate(int *turn, int16 *ground, launcher **playerptrs, int windset, int gravity, float drag);
