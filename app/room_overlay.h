// The room's messages over the desktop's picture: the lines that stand (a
// friend awaited, a friend gone, a lost connection's countdown) until they
// change, each notice ("Bob joined") for a few seconds, and the room's codes
// and counts in the window's title.
#pragma once

#include "netplay/room_client.h"
#include "netplay/room_messages.h"
#include "platform/desktop/backend.h"

#include <string>
#include <vector>

class room_overlay {
  public:
    room_overlay(pc::desktop::backend &window, netplay::room_client &room);

    // Looks at the room and shows what changed; how soon (ms) to look again
    // even if nothing happens, -1 for not by itself.
    long look();
    // The lines that stand now (the room's end, once it ended).
    std::vector<std::string> standing() const { return messages_.standing(); }
    netplay::room_messages &messages() { return messages_; }

  private:
    void show_title(const netplay::room_status &status);

    pc::desktop::backend &window_;
    netplay::room_client &room_;
    netplay::room_messages messages_;
    std::vector<std::string> shown_;
    netplay::room_status titled_{-1, -1, 0, false};
};

// A black picture in the window, for messages before the game drew any.
void show_black(pc::desktop::backend &window);

// Shows `lines` over the picture with a key to close, and waits for a key or
// the window's close. `over_a_picture` is false before the game drew any: the
// lines then stand on black.
void show_until_key(pc::desktop::backend &window, std::vector<std::string> lines,
                    bool over_a_picture);
