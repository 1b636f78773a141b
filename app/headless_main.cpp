// Placeholder until the harness lands: runs the game with no keys.
#include "game/main.h"
#include "platform/headless/headless.h"

int main() {
    pc::headless_backend machine("");
    pc::run_headless([] { GameMain(); }, machine);
    return 0;
}
