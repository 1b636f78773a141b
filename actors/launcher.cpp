// The launcher at rest, firing, and in victory with its raised arm and taunt.
#include "actors/launcher.h"
#include "actors/tone.h"

#include <cmath>
#include <cstring>

namespace {

// The arm's stroke leans this far from the vertical, in radians.
constexpr double STROKE_ANGLE = 0.5235;
constexpr int DISC_RADIUS = 8;

constexpr const char *TAUNTS[10] = {
    "TAKE THAT, YOU BASTARD!",    "SLEEP TIGHT, WORM!",
    "TAKE IT EASY, MR. TWILLET!", "EAT YOUR CHICKEN, DORVIK!",
    "NOW WHO'S LAUGHING, PUNK!",  "HOW'S IT FEEL TO LOSE ALL THE TIME?",
    "WHY DO YOU EVEN BOTHER?",    "DON'T FEEL BAD, I'VE PLAYED TIER 3!",
    "LOOK ... ROAST WIMP!",       "HAPPY NOW? HUH? HAPPY??",
};

} // namespace

// hand, colour and points wait for setparams; they start at zero rather than
// undefined, and the name empty.
launcher::launcher() : hand(0), XCo(0), YCo(0), colour(BLACK), name{}, radius(16), points(0) {}

void launcher::draw() {
    pc::setcolor(BLACK);
    pc::setfillstyle(pc::SOLID_FILL, colour);
    pc::fillellipse(XCo, YCo - radius / 2 - 2, radius, radius);
    pc::setfillstyle(pc::SOLID_FILL, BLACK);
    pc::fillellipse(XCo + 2 * hand, YCo - radius / 2 - 4, radius / 3, radius / 2);
}

// The outline keeps whatever drawing colour is current: in the game draw()
// has just left it black.
void launcher::shoot() {
    const int muzzlex = XCo + 2 * hand;
    const int muzzley = YCo - radius / 2 - 4;
    pc::setfillstyle(pc::SOLID_FILL, RED);
    pc::fillellipse(muzzlex, muzzley, radius / 3, radius / 2);
    pc::delay(500);
    pc::setfillstyle(pc::SOLID_FILL, BLACK);
    pc::fillellipse(muzzlex, muzzley, radius / 3, radius / 2);
    pc::delay(200);
    pc::setfillstyle(pc::SOLID_FILL, RED);
    pc::fillellipse(muzzlex, muzzley, radius / 3, radius / 2);
    pc::delay(500);
    pc::setfillstyle(pc::SOLID_FILL, BLACK);
    pc::fillellipse(muzzlex, muzzley, radius / 3, radius / 2);
    Tone(250, 50);
    Tone(100, 70);
    Tone(70, 60);
    pc::nosound();
}

void launcher::victory() {
    const int r = radius;
    const int h = hand;
    const int armfooty = YCo - r - r / 2 - 1;
    const int armtopy = YCo - 3 * r + 1;

    pc::setcolor(BLACK);
    pc::line(XCo + 8 * h - 1, armfooty, XCo + 18 * h - 1, armtopy);
    pc::line(XCo + 8 * h + 1, armfooty, XCo + 18 * h + 1, armtopy);

    const int cx = XCo + 20 * h;
    const int cy = YCo - 3 * r - 3;
    pc::setfillstyle(pc::SOLID_FILL, colour);
    pc::fillellipse(cx, cy, DISC_RADIUS, DISC_RADIUS);

    // The stroke's length 8 as two exact factors, 2 and 4.
    const int x2 = static_cast<int>(cx + h * 2.0f * 4.0f * std::sin(STROKE_ANGLE));
    const int y2 = static_cast<int>(cy - 2.0f * 4.0f * std::cos(STROKE_ANGLE));
    pc::line(cx, cy, x2, y2);

    pc::setcolor(colour);
    pc::line(XCo + 8 * h, armfooty, XCo + 18 * h, armtopy);

    const int choosetaunt = pc::rand() % 10 + 1;
    char tauntstring[40];
    std::strcpy(tauntstring, TAUNTS[choosetaunt - 1]);
    pc::setcolor(colour);
    pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 2);
    pc::settextjustify(pc::CENTER_TEXT, pc::CENTER_TEXT);
    pc::outtextxy(320, 240, tauntstring);
}
