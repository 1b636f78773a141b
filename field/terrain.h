// The ground profile of a fall: one surface row per screen column.
#pragma once

#include "base/values.h"

void SetGround(int16 *ground, int Ground);
