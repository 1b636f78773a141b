// Messages shown over the picture in the window, never drawn into the game's
// framebuffer nor written to its trace: the program's own keys (F1), a missing
// sound device, news of a network game. Each message has a name, and showing
// a message under a name that is shown replaces it.
#pragma once

#include "platform/framebuffer.h"

#include <string>
#include <vector>

namespace pc::desktop {

// One message: its lines, and when it ends (on the back end's clock, in ms).
constexpr long UNTIL_DISMISSED = -1;

class overlay {
  public:
    // Shows `lines` under `name` until `until_ms`, or UNTIL_DISMISSED.
    void show(const std::string &name, std::vector<std::string> lines, long until_ms);
    // False when no message of that name was shown.
    bool dismiss(const std::string &name);
    bool shows(const std::string &name) const;
    bool empty() const { return messages_.empty(); }
    // Removes every message whose time is over; true when one went.
    bool expire(long now_ms);
    // When the next message ends, or UNTIL_DISMISSED when none ever does.
    long next_end_ms() const;
    // Draws the messages over `picture`, one box each, from the top down.
    void draw_over(framebuffer &picture) const;

  private:
    struct message {
        std::string name;
        std::vector<std::string> lines;
        long until_ms;
    };
    std::vector<message> messages_;
};

} // namespace pc::desktop
