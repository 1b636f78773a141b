// Placeholder until the match loop lands.
#include "game/main.h"

#include "platform/pc.h"

int GameMain() {
    int driver = 0;
    int mode = 0;
    pc::initgraph(&driver, &mode, "");
    pc::getch();
    pc::closegraph();
    return 0;
}
