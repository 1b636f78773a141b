// A page in a room (its address asked for one): the page's network client
// (netplay/page_room.h) welcomed first, then the game on the browser back end
// through the key source and the catching-up back end every client shares.
#pragma once

#include "platform/web/backend.h"
#include "platform/web/page_socket.h"

namespace app {

enum class room_outcome {
    played,     // the room's game was played (or ended with its fault shown)
    play_alone, // a new room could not be made: the page plays alone
    no_game,    // the room asked for cannot be entered: said why, no game
};

room_outcome play_in_page_room(pc::web::backend &browser, const pc::web::room_request &asked);

} // namespace app
