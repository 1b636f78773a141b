// A launcher: one player's piece on the field, its name and its score.
#pragma once

#include "base/values.h"

class launcher {
  public:
    int16 hand; // +1 faces toward larger x (the left launcher), -1 toward smaller x
    int16 XCo;  // column of the foot point
    int16 YCo;  // row of the foot point: the surface row when the fall began
    COLORS colour;
    char name[17];
    int16 radius;
    int16 points; // hits credited in the current match

    launcher();
    void setparams(COLORS newcolour, int newhand) {
        colour = newcolour;
        hand = static_cast<int16>(newhand);
        points = 0;
    }
    void putposition(int x, int y) {
        XCo = static_cast<int16>(x);
        YCo = static_cast<int16>(y);
    }
    void draw();
    void shoot();
    void addpoint() { points = static_cast<int16>(points + 1); }
    void victory();
};
