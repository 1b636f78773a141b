// A link moves bytes between a client session and a room: a socket
// (socket_link.h), a loopback to a sequencer in the same process
// (loopback_link.h), or the page's WebSocket. It only carries bytes; the
// session decides what they say.
#pragma once

#include "net/protocol.h"

#include <string>

namespace netplay {

class link {
  public:
    virtual ~link() = default;
    // Starts a new connection, ending the one before, for the hello with
    // `code` (empty to make a room): a socket goes to the code's path, which a
    // proxy in front of several servers routes by (net::room_path). What the
    // room sends on it is reported with the number this returns.
    virtual int connect(const std::string &code) = 0;
    // Sends on the current connection, in order; a connection not yet open
    // keeps them until it is.
    virtual void send(net::bytes message) = 0;
    // Ends the current connection after what was sent; its end is reported.
    virtual void close() = 0;
};

// Where a link reports, from any thread.
class link_events {
  public:
    virtual ~link_events() = default;
    virtual void arrived(int connection, net::bytes message) = 0;
    // Once per connection; `reason` is one line, empty when this side closed it.
    virtual void ended(int connection, std::string reason) = 0;
};

} // namespace netplay
