// Clients in the same process as a sequencer, with no socket between: the
// host's own client, and tests that play whole rooms. Whoever runs the
// sequencer on its own loop offers these calls; each is carried out on that
// loop, in the order they were made.
#pragma once

#include "net/sequencer.h"

#include <functional>

namespace net {

struct local_client {
    // Each message the sequencer sends the client, on the sequencer's loop.
    std::function<void(bytes)> deliver;
    // Once, when the connection has ended, whichever side ended it.
    std::function<void()> ended;
};

class local_clients {
  public:
    virtual ~local_clients() = default;
    // Safe from any thread.
    virtual client_id connect_local(local_client client) = 0;
    virtual void send_local(client_id client, bytes message) = 0;
    // The sequencer is told the client left; `ended` follows.
    virtual void close_local(client_id client) = 0;
};

} // namespace net
