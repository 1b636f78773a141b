// The questions that set up a match: names, gravity, drag, wind and falls.
#pragma once

#include "actors/launcher.h"

void GetSettings(int *windset, int *gravity, float *drag, launcher **playerptrs, int *numfalls);
