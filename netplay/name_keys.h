// A key source around the network's that tells the room's messages every key
// the game takes and the prompt it took it at, so they can call the players
// by the names typed at the game's name prompts. It changes no key.
#pragma once

#include "netplay/room_messages.h"
#include "platform/prompt.h"
#include "platform/watched_keys.h"

namespace netplay {

class name_keys final : public pc::watched_keys {
  public:
    name_keys(pc::key_source &inner, room_messages &messages)
        : watched_keys(inner, [&messages](int key) { messages.key_taken(pc::prompt_now(), key); }) {
    }
};

} // namespace netplay
