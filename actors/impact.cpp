// The ball's landing (flash, rumble and crater) and the hit test that blows a
// launcher away and credits the other one.
#include "actors/ball.h"
#include "actors/tone.h"

#include <cstdlib>

namespace {

constexpr int CRATER_REACH = 4; // columns x-3..x+3 are lowered by (4 - distance)^2
constexpr int HIT_COLUMNS = 10;
constexpr int HIT_ROWS_BELOW_FOOT = 20;

// The falling run of low tones of an explosion, ending in silence.
void Rumble() {
    Tone(140, 80);
    Tone(80, 100);
    Tone(70, 80);
    Tone(50, 60);
    pc::nosound();
    pc::delay(100);
}

void Deepen(int16 *ground, int column, int amount) {
    if (column >= 0 && column < FIELD_WIDTH) {
        ground[column] = static_cast<int16>(ground[column] + amount);
    }
}

} // namespace

// Called by draw() for a landing in columns 1..638 only.
void ball::explode(int16 *ground) {
    const int x = xCo;
    const int g = ground[x];
    erase(ground);
    pc::setcolor(LIGHTRED);
    pc::setfillstyle(pc::SOLID_FILL, LIGHTRED);
    pc::fillellipse(x, g - 10, 7, 16);
    pc::setcolor(YELLOW);
    pc::setfillstyle(pc::SOLID_FILL, YELLOW);
    pc::fillellipse(x, g - 5, 3, 10);
    Rumble();
    pc::setcolor(SKY);
    pc::setfillstyle(pc::SOLID_FILL, SKY);
    pc::fillellipse(x, g - 10, 7, 16);
    dig(ground);
}

// Column x is met twice, at i = 0: it sinks by 32. Columns beyond the
// array's ends have no ground to lower.
void ball::dig(int16 *ground) const {
    for (int i = 0; i < CRATER_REACH; ++i) {
        const int depth = (CRATER_REACH - i) * (CRATER_REACH - i);
        Deepen(ground, xCo - i, depth);
        Deepen(ground, xCo + i, depth);
    }
}

// 16-bit differences that wrap, as the game's integers do. The row test is
// one-sided: any ball above the foot row passes it.
bool ball::reaches(const launcher *target) const {
    const int16 columns = static_cast<int16>(xCo - target->XCo);
    const int16 rows = static_cast<int16>(yCo - target->YCo);
    return std::abs(columns) <= HIT_COLUMNS && rows <= HIT_ROWS_BELOW_FOOT;
}

int ball::didhit(launcher *target, launcher *shooter) {
    if (!reaches(target)) {
        return 0;
    }
    pc::setcolor(target->colour);
    pc::setfillstyle(pc::SOLID_FILL, target->colour);
    pc::fillellipse(target->XCo, target->YCo - 20, 18, 40);
    pc::setcolor(YELLOW);
    pc::setfillstyle(pc::SOLID_FILL, YELLOW);
    pc::fillellipse(target->XCo, target->YCo - 4, 4, 12);
    shooter->addpoint();
    shooter->victory();
    Rumble();
    pc::delay(500);
    pc::setcolor(SKY);
    pc::setfillstyle(pc::SOLID_FILL, SKY);
    pc::fillellipse(target->XCo, target->YCo - 20, 18, 40);
    Tone(200, 200);
    Tone(250, 500);
    Tone(275, 300);
    Tone(320, 200);
    pc::nosound();
    return 1;
}
