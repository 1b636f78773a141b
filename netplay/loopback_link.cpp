// Each connection is a local client of its own, as each socket would be.
#include "loopback_link.h"

namespace netplay {

// Joins a session to a room in the same process through callbacks instead of a socket. connect()
// ends the client before it and numbers the new one, and both callbacks carry that number along
// with a shared reporter. The callbacks can outlive the link, so each takes the reporter's lock
// before it looks at the events pointer.
loopback_link::loopback_link(net::local_clients &rooms, link_events &events)
    : rooms_(rooms), reporter_(std::make_shared<reporter>()) {
    reporter_->events = &events;
}

loopback_link::~loopback_link() {
    close();
    // Waits out a callback still running; later ones find null and drop their news.
    const std::lock_guard<std::mutex> hold(reporter_->lock);
    reporter_->events = nullptr;
}

int loopback_link::connect(const std::string &) {
    close();
    const int number = ++number_;
    net::local_client client;
    client.deliver = [to = reporter_, number](net::bytes message) {
        const std::lock_guard<std::mutex> hold(to->lock);
        if (to->events != nullptr) {
            to->events->arrived(number, std::move(message));
        }
    };
    client.ended = [to = reporter_, number] {
        const std::lock_guard<std::mutex> hold(to->lock);
        if (to->events != nullptr) {
            to->events->ended(number, "");
        }
    };
    client_ = rooms_.connect_local(std::move(client));
    return number;
}

void loopback_link::send(net::bytes message) {
    if (client_) {
        rooms_.send_local(*client_, std::move(message));
    }
}

void loopback_link::close() {
    if (client_) {
        rooms_.close_local(*client_);
        client_.reset();
    }
}

} // namespace netplay
