// Where the keys that getch delivers come from. The game is a pure function of
// its clock value and this sequence, so every way of playing is a kind of
// source: the local keyboard, a script, and sources that wrap another one.
#pragma once

#include <functional>
#include <optional>

namespace pc {

class key_source {
  public:
    virtual ~key_source() = default;
    // The next key code (0..255) if one is there at `now_ms`, the back end's
    // clock; never waits.
    virtual std::optional<int> poll(long now_ms) = 0;
    // No key will ever come again: the run ends as when a script runs out.
    virtual bool ended() const { return false; }
    // The game has started to wait for a key, once for every getch.
    virtual void key_wait_begins(long now_ms) { (void)now_ms; }
    // When a source that paces itself will have its next key by itself; the
    // back end idles no later than that. -1: only when a key arrives.
    virtual long next_due_ms() const { return -1; }
    // A source fed from another thread calls `wake` (thread-safe) when a key
    // arrives, to end the back end's idle wait. Once set_waker returns, the
    // old waker is never called again, even by a call already under way;
    // nullptr unhooks it.
    virtual void set_waker(std::function<void()> wake) { (void)wake; }
};

} // namespace pc
