// The web page's entry point: the game on the browser back end; when the
// players decline another match, the page is told that the game is over.
#include "game/main.h"
#include "platform/backend.h"
#include "platform/web/web_backend.h"

int main() {
    pc::web_backend browser;
    pc::use_backend(&browser);
    pc::reset_machine();
    GameMain();
    pc::announce_game_over();
    pc::use_backend(nullptr);
    return 0;
}
