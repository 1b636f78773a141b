// The web page's entry point: the game on the browser back end; when the
// players decline another match, the page is told that the game is over.
#include "game/main.h"
#include "platform/run.h"
#include "platform/web/backend.h"

int main() {
    pc::web::backend browser;
    pc::run(browser, [] { GameMain(); });
    pc::web::announce_game_over();
    return 0;
}
