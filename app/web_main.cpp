// The web page's entry point: the game on the browser back end; when the
// players decline another match, the page is told that the game is over, and
// its "Play again" control starts the game afresh from power-on.
#include "game/main.h"
#include "platform/backend.h"
#include "platform/web/web_backend.h"

int main() {
    pc::web_backend browser;
    pc::use_backend(&browser);
    for (;;) {
        pc::reset_machine();
        GameMain();
        pc::announce_game_over();
        pc::await_new_game();
    }
}
