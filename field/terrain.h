// The ground profile of a fall: one surface row per screen column.
#pragma once

#include "game/shared.h"

void SetGround(int16 *ground, int Ground);
