// The wind of a fall, drawn as an arrow in the grass, and the names and
// one-digit scores on the bottom strip.
#include "field/score.h"

namespace {

constexpr int ARROW_ROW = 473;
constexpr int ARROW_SCALE = 5; // pixels of shaft per unit of wind
constexpr int HEAD = 3;        // the head's strokes reach 3 pixels back and aside

constexpr int NAME1_X = 50;
constexpr int SCORE1_X = 100;
constexpr int NAME2_X = 500;
constexpr int SCORE2_X = 550;
constexpr int NAME_ROW = 469;
constexpr int SCORE_ROW = 479;

} // namespace

int SetWind(int windset, launcher **playerptrs) {
    const int16 wind = static_cast<int16>(windset * ((pc::rand() % 41) - 20));
    // A wind toward larger x wears the left launcher's colour.
    pc::setcolor(wind > 0 ? playerptrs[0]->colour : playerptrs[1]->colour);
    const int tip = (RIGHT + ARROW_SCALE * wind) / 2;
    pc::line((RIGHT - ARROW_SCALE * wind) / 2, ARROW_ROW, tip, ARROW_ROW);
    const int back = wind > 0 ? tip - HEAD : tip + HEAD;
    pc::line(tip, ARROW_ROW, back, ARROW_ROW - HEAD);
    pc::line(tip, ARROW_ROW, back, ARROW_ROW + HEAD);
    return wind;
}

void PutScore(launcher **playerptrs) {
    const int16 score1 = playerptrs[0]->points;
    const int16 score2 = playerptrs[1]->points;
    const char s1[2] = {static_cast<char>('0' + score1), '\0'};
    const char s2[2] = {static_cast<char>('0' + score2), '\0'};
    // The digit one below: what stands there when the last shot scored.
    const char olds1[2] = {static_cast<char>('0' - 1 + score1), '\0'};
    const char olds2[2] = {static_cast<char>('0' - 1 + score2), '\0'};

    // Other screens change the text style, so it is set every time.
    pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 1);
    pc::settextjustify(pc::LEFT_TEXT, pc::BOTTOM_TEXT);

    // Text sets only its glyphs' pixels: a digit goes by writing it in grass.
    pc::setcolor(GRASS);
    pc::outtextxy(SCORE1_X, SCORE_ROW, s1);
    if (score1 != 0) {
        pc::outtextxy(SCORE1_X, SCORE_ROW, olds1);
    }
    pc::outtextxy(SCORE2_X, SCORE_ROW, s2);
    if (score2 != 0) {
        pc::outtextxy(SCORE2_X, SCORE_ROW, olds2);
    }

    pc::setcolor(BLACK);
    pc::outtextxy(NAME1_X, NAME_ROW, playerptrs[0]->name);
    pc::outtextxy(SCORE1_X, SCORE_ROW, s1);
    pc::outtextxy(NAME2_X, NAME_ROW, playerptrs[1]->name);
    pc::outtextxy(SCORE2_X, SCORE_ROW, s2);
}
