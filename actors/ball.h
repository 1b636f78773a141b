// The ball of one shot: its motion under gravity, drag and wind, its spinning
// cross and shadow, its landing and the hit test.
#pragma once

#include "actors/launcher.h"
#include "base/values.h"

class ball {
  public:
    int16 xCo; // xval truncated toward zero
    int16 yCo; // yval truncated toward zero, held within 16 bits
    double xval;
    double yval;   // grows downward
    float phase;   // spin angle of the cross, radians
    float rspeed;  // spin rate, radians per unit of time
    double hspeed; // positive toward larger x
    double vspeed; // positive upward
    COLORS colour;
    int16 dead; // 1 once the ball has left the field sideways or landed

    ball(int x, int y, double speed, double angle, COLORS newcolour);
    void erase(int16 *ground);
    void calculate(float gravity, float drag, float wind);
    void draw(int16 *ground);
    void explode(int16 *ground);
    int didhit(launcher *target, launcher *shooter);

    // The tests and the crater without drawing, shared by the flight and by
    // anything that simulates shots.
    bool lands(const int16 *ground) const;      // draw() would explode the ball here
    bool reaches(const launcher *target) const; // didhit() would hit target here
    void dig(int16 *ground) const;              // the crater explode() leaves
};
