// Network play on a client: the session (client_session, run beside the game
// by room_client or page_room), the key source around it (network_source), and
// this file: a back end for network play that wraps the front end's own (the
// desktop's, the harness's, the page's): the room's clock value for time(),
// and while the log of the welcome is caught up with, no picture, no sound and
// no real delays; then the whole picture once, and everything as the wrapped
// back end does it.
#pragma once

#include "netplay/network_source.h"
#include "platform/backend.h"

#include <functional>

namespace netplay {

class network_backend final : public pc::backend {
  public:
    network_backend(pc::backend &inner, room &room, network_source &keys);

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
    // Called while catching up, once every `slice_ms` of the wrapped back
    // end's clock, with the keys taken and the keys to take: a front end that
    // must not hold its thread long (the page) gives it back there, and shows
    // how far the catch-up is.
    void on_catch_up_slice(long slice_ms, std::function<void(std::size_t, std::size_t)> callback) {
        slice_ms_ = slice_ms;
        slice_ended_ = std::move(callback);
    }

  private:
    long look() const { return look_ ? look_() : -1; }
    void end_slice_if_due();

    pc::backend &inner_;
    room &room_;
    network_source &keys_;
    long clock_value_;
    bool missed_pictures_ = false;
    std::function<long()> look_;
    long slice_ms_ = 0;
    long slice_began_ms_ = -1;
    std::function<void(std::size_t, std::size_t)> slice_ended_;
};

} // namespace netplay
