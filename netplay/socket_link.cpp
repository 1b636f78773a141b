// A new connection object for each connection: the one before is closed and
// its thread ended first, so its news never mixes with the new one's.
#include "socket_link.h"

#include "net/codes.h"
#include "net/websocket/client.h"

namespace netplay {

std::unique_ptr<room_client> join_over_socket(const room_address &address) {
    return std::make_unique<room_client>(
        address.wanted, address.code,
        [&](link_events &events) {
            return std::make_unique<socket_link>(address.host, address.port, events);
        },
        reconnect_policy{}, address.seats);
}

socket_link::socket_link(std::string host, unsigned short port, link_events &events)
    : host_(std::move(host)), port_(port), events_(events) {}

socket_link::~socket_link() = default;

int socket_link::connect(const std::string &code) {
    connection_.reset();
    const int number = ++number_;
    net::connection_handlers handlers;
    handlers.message = [this, number](net::bytes message) {
        events_.arrived(number, std::move(message));
    };
    handlers.ended = [this, number](const std::string &reason) { events_.ended(number, reason); };
    connection_ =
        std::make_unique<net::connection>(host_, port_, net::room_path(code), std::move(handlers));
    return number;
}

void socket_link::send(net::bytes message) {
    if (connection_) {
        connection_->send(std::move(message));
    }
}

void socket_link::close() {
    if (connection_) {
        connection_->close();
    }
}

} // namespace netplay
