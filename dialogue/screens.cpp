// The title screen shown once at start-up and the end screen of every match.
#include "dialogue/screens.h"

#include "base/view.h"
#include "platform/pc.h"

namespace {

// One large launcher figure of the title screen: body and muzzle.
void DrawFigure(int XCo, int YCo, int radius, int hand, COLORS colour) {
    pc::setcolor(BLACK);
    pc::setfillstyle(pc::SOLID_FILL, colour);
    // For radius 80 the integer divisions give 40 and 10, so the body's centre lies 50 rows above
    // YCo and the body reaches from YCo - 130 to YCo + 30.
    pc::fillellipse(XCo, YCo - radius / 2 - radius / 8, radius, radius);
    pc::setfillstyle(pc::SOLID_FILL, BLACK);
    // hand is -1 or 1 and moves the muzzle to that side: -1 * 80 / 8 is 10 pixels left, and 40 +
    // 20 puts its centre 60 rows above YCo.
    pc::fillellipse(XCo + hand * radius / 8, YCo - radius / 2 - radius / 4, radius / 3, radius / 2);
}

// A name and its score on one line of the end screen.
void DrawResult(const launcher *player, int y) {
    // One character holds the score, so points must stay within 0 to 9.
    const char score[2] = {static_cast<char>('0' + player->points), '\0'};
    pc::settextjustify(pc::RIGHT_TEXT, pc::CENTER_TEXT);
    pc::setcolor(player->colour);
    pc::outtextxy(400, y, player->name);
    pc::settextjustify(pc::LEFT_TEXT, pc::CENTER_TEXT);
    pc::outtextxy(500, y, score);
}

} // namespace

void DisplayIntro() {
    pc::clearviewport();
    pc::gotoxy(40, 12);
    pc::printf("Skyhurlers, rebuilt for today's PCs");
    pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 6);
    pc::settextjustify(pc::CENTER_TEXT, pc::BOTTOM_TEXT);
    pc::setcolor(LIGHTGREEN);
    // The light copy goes first, one pixel right and down; the darker copy then covers all but its
    // edge.
    pc::outtextxy(320, 66, "VORNE'S");
    pc::setcolor(GREEN);
    pc::outtextxy(319, 65, "VORNE'S");
    // Bottom-justified at 66 and top-justified at 70, the two lines grow away from each other and
    // cannot overlap.
    pc::settextjustify(pc::CENTER_TEXT, pc::TOP_TEXT);
    pc::setcolor(LIGHTGREEN);
    pc::outtextxy(320, 70, "SKYHURLERS");
    pc::setcolor(GREEN);
    pc::outtextxy(319, 69, "SKYHURLERS");
    DrawFigure(300, 400, 80, -1, BLUE);
    DrawFigure(100, 350, 80, 1, BROWN);
    const promptmark at(prompt::title);
    pc::getch();
    pc::clearviewport();
}

void DisplayEnd(launcher *winnerptr, launcher *loserptr) {
    pc::clearviewport();
    pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 4);
    DrawResult(winnerptr, 100);
    DrawResult(loserptr, 200);
    pc::settextstyle(pc::TRIPLEX_FONT, pc::HORIZ_DIR, 3);
    // DrawResult leaves the text left-justified, so centring is set again here.
    pc::settextjustify(pc::CENTER_TEXT, pc::CENTER_TEXT);
    pc::setcolor(LIGHTGRAY);
    pc::outtextxy(320, 400, "THANKS FOR PLAYING.  HAVE A NICE DAY!");
    const promptmark at(prompt::matchover);
    pc::getch();
    pc::clearviewport();
}
