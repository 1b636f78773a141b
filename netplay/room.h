// A room as the game's side sees it, whoever runs the session: the session on
// a thread of its own (room_client, desktop and harness) or on the page's one
// thread (page_room). The key source and the catching-up back end take this.
#pragma once

#include "netplay/client_session.h"
#include "netplay/room_messages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace netplay {

class room {
  public:
    virtual ~room() = default;

    virtual std::uint32_t clock_value() const = 0;
    // The log's next key, with its position and the seats it came from.
    virtual std::optional<net::sequenced_key> poll() = 0;
    virtual bool ended() const = 0;
    virtual std::string fault() const = 0;
    virtual void type(int code) = 0;
    virtual void key_wait(std::uint64_t digest) = 0;
    virtual std::size_t taken() const = 0;
    virtual std::size_t logged() const = 0;
    virtual std::size_t catch_up_length() const = 0;
    virtual room_status status() const = 0;
    // The session as room_messages takes it, on this client's clock.
    virtual room_view view() const = 0;
    virtual void set_waker(std::function<void()> wake) = 0;
    // When the caller must come back for the session's own timing (a
    // reconnect's pause), on the caller's clock; -1 when it needs no one.
    virtual long due_ms() const { return -1; }
};

} // namespace netplay
