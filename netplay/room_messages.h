// What a player is told about the room, in words: waiting for the friend, a
// friend who joined or left, a lost connection and its countdown, the room's
// end, a join that was refused. Plain code with no I/O and no clock of its
// own, shared by the desktop's overlay and the page's status line: the caller
// hands in what its session sees (view_of) and shows what comes back.
//
//   room_messages messages;
//   each key the game takes:  messages.key_taken(pc::prompt_now(), code);
//   at every wait:            messages.see(view_of(session, now_ms));
//                             show messages.standing() until it changes,
//                             each of messages.take_notices() for NOTICE_MS;
//                             look again within messages.refresh_in_ms().
#pragma once

#include "net/protocol.h"
#include "netplay/client_session.h"
#include "platform/prompt.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace netplay {

// How long a notice ("Bob joined") stays.
constexpr long NOTICE_MS = 4000;

// What a client knows of its room at one moment.
struct room_view {
    bool welcomed = false;      // the room's first welcome has come
    std::uint8_t own_seats = 0; // the seats this side holds (none: a watcher)
    room_status status;
    long reconnect_in_ms = -1; // the pause left before trying again; -1 when none is counted
    bool finished = false;     // the session is over: no more keys will come
    std::optional<net::fault> refusal; // what the room said when it refused or ended it
    std::string fault;                 // the session's own line for its end
};

// The view of `session` at `now_ms`, the clock its reconnect pauses run on.
room_view view_of(const client_session &session, long now_ms);

// The players' names as typed at the game's name prompts, kept as the game
// keeps them (ENTER ends a name, BACKSPACE takes a letter back, at most 15).
class player_names {
  public:
    // A key the game took while it waited at `prompt`.
    void key_taken(const pc::waiting_prompt &prompt, int code);
    // Player `player`'s (0 or 1) name, or "player 1" / "player 2" before one is known.
    std::string name(int player) const;

  private:
    std::array<std::string, 2> names_;
    std::string typing_;
    int typing_serial_ = -1; // the name prompt the letters in typing_ belong to
};

class room_messages {
  public:
    void key_taken(const pc::waiting_prompt &prompt, int code) { names_.key_taken(prompt, code); }
    // Takes in the room as it is now.
    void see(const room_view &now);
    // The lines that hold while the room is as last seen (empty: nothing to
    // say). The first line says it all; any more give the detail.
    std::vector<std::string> standing() const;
    // What happened since the last call, one line each.
    std::vector<std::string> take_notices();
    // When standing() changes by itself (the countdown's next second), in ms
    // from the last see(); -1 when only a new view can change it.
    long refresh_in_ms() const;
    const player_names &names() const { return names_; }

  private:
    std::string seat_name(int seat_index) const { return names_.name(seat_index); }

    player_names names_;
    room_view view_;
    bool known_ = false;            // a status from the room has been seen
    std::uint8_t present_ = 0;      // the seats whose holder was there, as last seen
    std::uint8_t ever_present_ = 0; // the seats held at some time since this side came
    std::vector<std::string> notices_;
};

} // namespace netplay
