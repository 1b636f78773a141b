// The frames of one shot, from the launcher until the ball is dead.
#pragma once

#include "actors/ball.h"
#include "actors/launcher.h"

// A flight that nothing else ends is stopped after this many frames.
constexpr int FLIGHT_FRAME_LIMIT = 6000;

void Shoot(ball *shot, float gravity, float drag, float wind, int16 *ground, launcher *player);
