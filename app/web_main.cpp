// The web page's entry point: the game on the browser back end; when the
// players decline another match, the page is told that the game is over, and
// its "Play again" control runs the game afresh from power-on.
#include "game/main.h"
#include "platform/run.h"
#include "platform/web/backend.h"

int main() {
    pc::web::backend browser;
    for (;;) {
        pc::run(browser, [] { GameMain(); });
        pc::web::announce_game_over();
        pc::web::await_new_game();
    }
}
