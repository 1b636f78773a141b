// Network play on a client: the session (client_session, run beside the game
// by room_client), the key source around it (network_source), and this file: a back end for network
// play that wraps the real one (the desktop's): the
// room's clock value for time(), and while the log's first keys are caught up
// with, no picture, no sound and no real delays; then the whole picture once,
// and everything as the wrapped back end does it.
#pragma once

#include "netplay/network_source.h"
#include "platform/backend.h"

#include <functional>

namespace netplay {

class network_backend final : public pc::backend {
  public:
    network_backend(pc::backend &inner, room_client &room, network_source &keys);

    void present(const pc::framebuffer &screen, int first_row, int last_row) override;
    void wait(int milliseconds) override;
    void idle(long until_ms) override;
    void wake() override { inner_.wake(); }
    void tone(int hertz) override;
    long seconds_now() override { return clock_value_; }
    long clock_ms() override { return inner_.clock_ms(); }
    void waiting_for_key() override;

    // Called, on the game's thread, at every key wait, idle and delay, to
    // show what the room says; it returns how soon (ms) it wants to be called
    // again even if nothing happens, -1 for not by itself.
    void on_look(std::function<long()> look) { look_ = std::move(look); }

  private:
    long look() const { return look_ ? look_() : -1; }

    pc::backend &inner_;
    network_source &keys_;
    long clock_value_;
    bool missed_pictures_ = false;
    std::function<long()> look_;
};

} // namespace netplay
