// A cloud drawn as a random walk of puffs: each puff a dark gray shadow with a
// white body one row above it.
#include "field/cloud.h"

void cloud::draw() {
    // The horizontal radius in single precision, truncated.
    const int rx = static_cast<int>(static_cast<float>(fluffrad) * 1.5f);
    int count = 1;
    pc::setcolor(WHITE);
    while (count <= size) {
        pc::setfillstyle(pc::SOLID_FILL, DARKGRAY);
        pc::fillellipse(seedx, seedy + 1, rx, fluffrad);
        ++count;
        pc::setfillstyle(pc::SOLID_FILL, WHITE);
        pc::fillellipse(seedx, seedy, rx, fluffrad);
        ++count;
        // fluffrad is at least 1 for every cloud of the game.
        seedx = static_cast<int16>(seedx + 2 * ((pc::rand() % fluffrad) - fluffrad / 2));
        seedy = static_cast<int16>(seedy + (pc::rand() % fluffrad) - fluffrad / 2);
    }
}
