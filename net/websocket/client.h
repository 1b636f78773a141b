// One client's WebSocket connection to a sequencer, on a thread of its own:
// messages go out in order, and each message that arrives is handed over as
// it came (a client session reads it). Boost.Beast stays inside client.cpp.
#pragma once

#include "net/protocol.h"

#include <functional>
#include <memory>
#include <string>

namespace net {

struct connection_handlers {
    // Each message from the sequencer, on the connection's thread.
    std::function<void(bytes)> message;
    // Once, when the connection has ended or could not be made; the reason is
    // one line, empty when this side closed it.
    std::function<void(const std::string &reason)> ended;
};

class connection {
  public:
    // Starts connecting to ws://host:port/PATH at once (/ws, or the room's
    // /ws/PREFIX: net::room_path); the hello can be sent right away, it waits
    // for the handshake.
    connection(const std::string &host, unsigned short port, const std::string &path,
               connection_handlers handlers);
    ~connection(); // closes and waits for the thread
    connection(const connection &) = delete;
    connection &operator=(const connection &) = delete;

    // Safe from any thread.
    void send(bytes message);
    void close();

  private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

} // namespace net
