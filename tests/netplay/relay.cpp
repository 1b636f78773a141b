// One thread accepts; each relayed connection gets a thread that copies both
// ways through poll until either side ends or the relay is cut.
#include "relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace netplay_test {

namespace {

// Listens on a loopback port chosen by the kernel and passes bytes both ways between each client
// and a connection of its own to the server. The constructor starts the acceptor thread, which
// starts one pump thread for each pair of sockets. A pump closes its own pair; cut merely shuts
// the sockets down, which wakes the pumps and makes them finish. lock_ guards open_, which cut and
// the threads share.
sockaddr_in loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

relay::relay(unsigned short server_port) : server_port_(server_port) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        listen(listener_, 16) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size) == 0) {
        port_ = ntohs(address.sin_port);
    }
    acceptor_ = std::thread([this] { accept_loop(); });
}

relay::~relay() {
    // Set first, so the loops end at their next check. The acceptor is joined before pumps_ is
    // walked, since it is the thread that adds to it.
    stopping_ = true;
    cut();
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    acceptor_.join();
    for (std::thread &each : pumps_) {
        each.join();
    }
}

void relay::cut() {
    std::lock_guard<std::mutex> hold(lock_);
    for (const int fd : open_) {
        // Not close: the pump still uses the descriptor, and a closed number could be given to
        // another socket meanwhile.
        shutdown(fd, SHUT_RDWR);
    }
}

void relay::accept_loop() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 50 ms limit bounds how long a quiet listener takes to notice stopping_.
        if (poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(server_port_);
        if (connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            close(client);
            close(server);
            continue;
        }
        const int no_delay = 1; // a key is a frame of its own, as on the sockets relayed
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
        setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
        // Both sockets go in under one lock, so cut finds the pair whole or not at all.
        std::lock_guard<std::mutex> hold(lock_);
        open_.push_back(client);
        open_.push_back(server);
        pumps_.emplace_back([this, client, server] { pump(client, server); });
    }
}

void relay::pump(int client, int server) {
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char chunk[8192];
    bool open = true;
    while (open && !stopping_) {
        if (poll(ends, 2, 50) <= 0) {
            continue;
        }
        for (int side = 0; side < 2 && open; ++side) {
            // A hang-up or an error shows in revents without being asked for; recv then returns 0
            // or less and the pair ends.
            if (ends[side].revents == 0) {
                continue;
            }
            const ssize_t got = recv(ends[side].fd, chunk, sizeof chunk, 0);
            open = got > 0 && send(ends[1 - side].fd, chunk, static_cast<std::size_t>(got),
                                   MSG_NOSIGNAL) == got;
        }
    }
    // Closing and removing share the lock with cut, so cut never shuts down a number that has been
    // closed and reused.
    std::lock_guard<std::mutex> hold(lock_);
    for (const int fd : {client, server}) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
        open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
    }
}

} // namespace netplay_test
