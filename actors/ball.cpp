// The ball's construction, its motion step, and drawing and erasing its
// spinning cross, body and shadow.
#include "actors/ball.h"

#include <cmath>

namespace {

constexpr double HALF_TURN = 3.141; // the game's own value for pi, kept for its flights
constexpr float HALF_CIRCLE_DEGREES = 180.0f;
constexpr double SPIN_PER_SPEED = 0.05;
constexpr double BAR_OFFSET = 1.5705; // between the cross's two bars, radians
constexpr float BAR_HALF_LENGTH = 5.0f;
constexpr int SHADOW_DEPTH = 14; // rows below the surface
constexpr int SHADOW_XRADIUS = 3;
constexpr int SHADOW_YRADIUS = 1;
constexpr int LOWEST_ROW_IN_PLAY = BOTTOM + 1 + RAD; // one radius below the screen

// Truncates toward zero and holds the result within 16 bits, so that a ball
// far above the screen keeps a negative row and no conversion overflows.
int16 ToPixel(double value) {
    if (value >= 32767.0) {
        return 32767;
    }
    if (value > -32768.0) {
        return static_cast<int16>(static_cast<int>(value));
    }
    return -32768;
}

// The cross at the ball's position: bar A along phase, bar B nearly across it.
// The angle is widened first: the sines are taken in double.
void DrawCross(int xCo, int yCo, double phase) {
    const double sine = std::sin(phase);
    const double cosine = std::cos(phase);
    const double psine = std::sin(phase - BAR_OFFSET);
    const double pcosine = std::cos(phase - BAR_OFFSET);
    pc::line(static_cast<int>(xCo - BAR_HALF_LENGTH * cosine),
             static_cast<int>(yCo - BAR_HALF_LENGTH * sine),
             static_cast<int>(xCo + BAR_HALF_LENGTH * cosine),
             static_cast<int>(yCo + BAR_HALF_LENGTH * sine));
    pc::line(static_cast<int>(xCo - BAR_HALF_LENGTH * pcosine),
             static_cast<int>(yCo - BAR_HALF_LENGTH * psine),
             static_cast<int>(xCo + BAR_HALF_LENGTH * pcosine),
             static_cast<int>(yCo + BAR_HALF_LENGTH * psine));
}

void DrawShadow(int xCo, const int16 *ground) {
    pc::fillellipse(xCo, ground[xCo] + SHADOW_DEPTH, SHADOW_XRADIUS, SHADOW_YRADIUS);
}

} // namespace

ball::ball(int x, int y, double speed, double angle, COLORS newcolour) {
    dead = 0;
    phase = 0;
    const double a = angle * HALF_TURN / HALF_CIRCLE_DEGREES;
    xCo = static_cast<int16>(x);
    xval = x;
    yCo = static_cast<int16>(y);
    yval = y;
    hspeed = std::cos(a) * speed;
    vspeed = std::sin(a) * speed;
    // Toward smaller x the speed is negative; the ball must still go up.
    if (!(speed > 0)) {
        vspeed = -1.0 * vspeed;
    }
    rspeed = static_cast<float>(SPIN_PER_SPEED * speed);
    colour = newcolour;
}

// Position first, with the speeds of the previous step; then drag, a fixed
// fraction per step, and gravity. Single-precision inputs are widened before
// they meet TIMESTEP so that every product is formed in double.
void ball::calculate(float gravity, float drag, float wind) {
    xval = xval + hspeed * TIMESTEP + static_cast<double>(wind) * TIMESTEP;
    yval = yval - vspeed * TIMESTEP;
    hspeed = hspeed - hspeed * drag;
    vspeed = vspeed - vspeed * drag;
    vspeed = vspeed - static_cast<double>(gravity) * TIMESTEP;
    phase = static_cast<float>(phase + static_cast<double>(rspeed) * TIMESTEP);
    xCo = ToPixel(xval);
    yCo = ToPixel(yval);
    if (xCo <= LEFT - RAD) {
        dead = 1;
    } else if (xCo >= RIGHT + RAD) {
        dead = 1;
    }
    // In the edge columns the ball is neither drawn nor tested against the
    // ground, so one that sinks there would fall for ever.
    if ((xCo <= LEFT || xCo >= RIGHT) && yCo >= LOWEST_ROW_IN_PLAY) {
        dead = 1;
    }
}

// On the screen, in a column tested against the ground, and at most one row
// above the surface.
bool ball::lands(const int16 *ground) const {
    return xCo > LEFT && xCo < RIGHT && yCo > 0 && yCo > ground[xCo] - 2;
}

void ball::draw(int16 *ground) {
    if (xCo <= LEFT || xCo >= RIGHT) {
        return;
    }
    if (lands(ground)) {
        explode(ground);
        dead = 1;
        return;
    }
    const int g = ground[xCo];
    if (yCo >= 0 && yCo <= g - RAD) {
        pc::setcolor(LIGHTRED);
        DrawCross(xCo, yCo, phase);
        pc::setcolor(colour);
        pc::setfillstyle(pc::SOLID_FILL, colour);
        pc::fillellipse(xCo, yCo, RAD, RAD);
        pc::setcolor(DARKGRAY);
        pc::setfillstyle(pc::SOLID_FILL, DARKGRAY);
        DrawShadow(xCo, ground);
    } else if (yCo <= 0) {
        pc::setcolor(DARKGRAY);
        pc::setfillstyle(pc::SOLID_FILL, DARKGRAY);
        DrawShadow(xCo, ground);
    }
}

// Paints over whatever draw() drew at this state, with no tests; outside the
// terrain array there is no shadow to paint over.
void ball::erase(int16 *ground) {
    pc::setcolor(SKY);
    DrawCross(xCo, yCo, phase);
    pc::setcolor(SKY);
    pc::setfillstyle(pc::SOLID_FILL, SKY);
    pc::fillellipse(xCo, yCo, RAD, RAD);
    if (xCo >= 0 && xCo < FIELD_WIDTH) {
        pc::setcolor(GRASS);
        pc::setfillstyle(pc::SOLID_FILL, GRASS);
        DrawShadow(xCo, ground);
    }
}
