// A fall's field: a new profile, grass below it, sky above it, a black
// surface line between them and three clouds.
#include "field/field.h"

#include "field/cloud.h"
#include "field/terrain.h"

namespace {

constexpr int BAND = 10; // rows of grass and of sky painted along the surface

// Closes the grass region (left, right, bottom) and the sky region (left,
// right, top) so that the two flood fills stay apart.
void DrawBorders(const int16 *ground) {
    pc::setcolor(GRASS);
    pc::line(LEFT, ground[LEFT], LEFT, BOTTOM);
    pc::line(RIGHT, ground[RIGHT], RIGHT, BOTTOM);
    pc::line(LEFT, BOTTOM, RIGHT, BOTTOM);
    pc::setcolor(SKY);
    pc::line(LEFT, ground[LEFT] - 1, LEFT, TOP);
    pc::line(RIGHT, ground[RIGHT] - 1, RIGHT, TOP);
    pc::line(LEFT, TOP, RIGHT, TOP);
}

// The surface pixel itself stays black: that is the surface line.
void DrawBands(const int16 *ground) {
    for (int i = 0; i < FIELD_WIDTH; ++i) {
        for (int j = 1; j <= BAND; ++j) {
            pc::putpixel(i, ground[i] + j, GRASS);
            pc::putpixel(i, ground[i] - j, SKY);
        }
    }
}

} // namespace

void PutField(int16 *ground, int GROUND) {
    SetGround(ground, GROUND);
    pc::clearviewport();
    DrawBorders(ground);
    DrawBands(ground);
    pc::setfillstyle(pc::SOLID_FILL, GRASS);
    pc::floodfill(3, 476, GRASS);
    pc::setfillstyle(pc::SOLID_FILL, SKY);
    pc::floodfill(3, 3, SKY);

    cloud bigcloud(180, 70, 24, 45);
    bigcloud.draw();
    cloud littlecloud(500, 29, 27, 29);
    littlecloud.draw();
    cloud othercloud(20, 64, 30, 45);
    othercloud.draw();
}
