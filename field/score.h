// The wind of a fall with its arrow, and the names and scores on the bottom strip.
#pragma once

#include "actors/launcher.h"

int SetWind(int windset, launcher **playerptrs);
void PutScore(launcher **playerptrs);
