// Which of the room's keys the game takes: every client applies this rule to
// the log at the same key positions, so every copy drops the same keys. A
// player's own prompt (name, speed, angle) takes only that player's seat; an
// entry the game marks as no one's (the settings' numbers, a yes/no question)
// belongs to the seat of its first key until ENTER or until the game asks
// something else; a wait for any key takes either seat.
#pragma once

#include "platform/prompt.h"

#include <cstdint>

namespace netplay {

class seat_rule {
  public:
    // Whether the game, waiting at `now`, takes key `code` typed from `seats`;
    // a key it takes may claim an entry for its seat or end a claim.
    bool takes(const pc::waiting_prompt &now, std::uint8_t seats, int code);

  private:
    std::uint8_t claimed_by_ = 0; // the seats an entry belongs to, 0 while no one's
    pc::prompt claimed_kind_ = pc::prompt::none;
    int claimed_serial_ = -1;
};

} // namespace netplay
