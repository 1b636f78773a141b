// The key source of a network client: it wraps this side's own source (the
// keyboard, or a script) and sends what that gives to the room, and it
// delivers the room's keys, in log order, to the game, less those the seat
// rule drops. At every key wait it reports the digest of the machine's state
// at the log position the wait begins at, before any key is dropped; none
// while catching up, which lasts until the game waits with every key of the
// welcome's log taken (so the flight of the log's last key is caught up with
// too, never played in real time).
#pragma once

#include "netplay/room.h"
#include "netplay/seat_rule.h"
#include "platform/key_source.h"

#include <chrono>
#include <optional>
#include <string>

namespace netplay {

struct source_limits {
    std::optional<std::size_t> stop_after; // ends when the game waits for this key
    // Ends with a fault if no key comes for this long (a headless client's bound).
    std::optional<std::chrono::milliseconds> idle_limit;
};

class network_source final : public pc::key_source {
  public:
    network_source(room &room, pc::key_source &local, source_limits limits = {});

    std::optional<int> poll(long now_ms) override;
    bool ended() const override;
    void key_wait_begins(long now_ms) override;
    long next_due_ms() const override;
    void set_waker(std::function<void()> wake) override;

    // True until the game waits for a key with every key the room had when
    // this side joined taken.
    bool catching_up() const { return catching_up_; }
    // The game waits for a key (told by the back end before anything else, so
    // the wait that ends the catch-up is already a live one).
    void key_wait_reached();
    // Whether the key poll gave last was one of those (a recording keeps them at time 0).
    bool gave_caught_up_key() const { return gave_caught_up_key_; }
    // Why the stream ended early, one line; empty if it did not.
    std::string fault() const;

  private:
    room &room_;
    pc::key_source &local_;
    source_limits limits_;
    seat_rule seats_;
    std::chrono::steady_clock::time_point last_key_ = std::chrono::steady_clock::now();
    bool idle_too_long_ = false;
    bool catching_up_;
    bool gave_caught_up_key_ = false;
};

// A script typed in turns: at the wait for key p of the room, the script's
// key p if p is this side's (p % of == turn). Two such sources with turns 0/2
// and 1/2 play one script between them, whatever the network's timing.
class shared_script_keys final : public pc::key_source {
  public:
    shared_script_keys(std::string script, int turn, int of, const room &room)
        : script_(std::move(script)), turn_(turn), of_(of), room_(room) {}

    std::optional<int> poll(long now_ms) override;

  private:
    std::string script_;
    int turn_;
    int of_;
    const room &room_;
    long typed_at_ = -1;
};

// A script pressed at every wait: the game's each key wait, live, gets the
// script's next key, whatever the room's others press at it. Two players
// with it press at every wait at once; the seat rule sorts their keys out.
class each_wait_keys final : public pc::key_source {
  public:
    each_wait_keys(std::string script, const room &room)
        : script_(std::move(script)), room_(room) {}

    std::optional<int> poll(long now_ms) override;
    void key_wait_begins(long now_ms) override;

  private:
    std::string script_;
    const room &room_;
    std::size_t next_ = 0;
    bool due_ = false;
};

} // namespace netplay
