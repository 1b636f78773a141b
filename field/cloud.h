// A cloud: a random walk of puffs, each a white ellipse over a dark gray shadow.
#pragma once

#include "base/values.h"

class cloud {
  public:
    int16 seedx;
    int16 seedy;
    int16 fluffrad;
    int16 size;

    cloud(int x, int y, int radius, int puffsize)
        : seedx(static_cast<int16>(x)), seedy(static_cast<int16>(y)),
          fluffrad(static_cast<int16>(radius)), size(static_cast<int16>(puffsize)) {}
    void draw();
};
