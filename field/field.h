// Drawing a fall's field: grass, sky, the surface line and three clouds.
#pragma once

#include "base/values.h"

void PutField(int16 *ground, int GROUND);
