// The link to a sequencer in the same process (net/local_clients.h): the
// host's own client, and tests that play whole rooms with no socket at all.
// What it sends is carried out on the sequencer's loop; what the room sends
// comes back on that loop to the link's events.
#pragma once

#include "net/local_clients.h"
#include "netplay/link.h"

#include <memory>
#include <mutex>
#include <optional>

namespace netplay {

class loopback_link final : public link {
  public:
    loopback_link(net::local_clients &rooms, link_events &events);
    ~loopback_link() override;

    int connect(const std::string &code) override;
    void send(net::bytes message) override;
    void close() override;

  private:
    // Where the sequencer's loop reports, until the link is gone: news that
    // was on its way by then is dropped.
    struct reporter {
        std::mutex lock;
        link_events *events;
    };

    net::local_clients &rooms_;
    std::shared_ptr<reporter> reporter_;
    int number_ = 0;
    std::optional<net::client_id> client_;
};

} // namespace netplay
