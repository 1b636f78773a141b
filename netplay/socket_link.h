// The link over a WebSocket to a room server (net/websocket/client.h), for
// the desktop and the harness; each connection is a connection object of its own.
#pragma once

#include "netplay/room_client.h"

#include <memory>
#include <string>

namespace net {
class connection;
}

namespace netplay {

struct room_address {
    std::string host;
    unsigned short port = 8080;
    net::role wanted = net::role::create;
    std::string code;       // empty to create
    std::uint8_t seats = 0; // those asked for (net::hello's)
};

// A client of the room at `address`, over a socket link.
std::unique_ptr<room_client> join_over_socket(const room_address &address);

class socket_link final : public link {
  public:
    socket_link(std::string host, unsigned short port, link_events &events);
    ~socket_link() override;

    int connect(const std::string &code) override;
    void send(net::bytes message) override;
    void close() override;

  private:
    const std::string host_;
    const unsigned short port_;
    link_events &events_;
    int number_ = 0;
    std::unique_ptr<net::connection> connection_;
};

} // namespace netplay
