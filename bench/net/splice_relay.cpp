// The floor of the proxy figures: a bare TCP relay on loopback (one thread,
// epoll), which passes every byte of each connection to its own connection to
// one server and back, parsing nothing. A round trip through it costs the two
// loopback hops a proxy adds and nothing else. Prints "listening on 127.0.0.1
// port N" like skyhurlers-server; SIGTERM ends it.
// Usage: skyhurlers_net_splice SERVER_PORT
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int MOST_CONNECTIONS = 20000;       // each side of each pair is one
constexpr std::size_t MOST_PENDING = 1 << 20; // bytes held for a peer that reads slowly

struct side {
    int fd = -1;
    int peer = -1;       // the other side's fd
    std::string pending; // bytes for this side that it could not take yet
};

// Listening on 127.0.0.1:port, or connected to it from `from` (any port).
int loopback_socket(unsigned short port, bool listening, const sockaddr_in *from = nullptr) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (from != nullptr && bind(fd, reinterpret_cast<const sockaddr *>(from), sizeof *from) != 0) {
        close(fd);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto *where = reinterpret_cast<const sockaddr *>(&address);
    const bool fine = listening ? bind(fd, where, sizeof address) == 0 && listen(fd, 1024) == 0
                                : connect(fd, where, sizeof address) == 0;
    if (!fine) {
        close(fd);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

class relay {
  public:
    relay(int listener, unsigned short server_port)
        : listener_(listener), server_port_(server_port), sides_(MOST_CONNECTIONS + 64) {
        poller_ = epoll_create1(EPOLL_CLOEXEC);
        watch(listener_, EPOLLIN);
    }

    void run() {
        epoll_event events[256];
        for (;;) {
            const int ready = epoll_wait(poller_, events, 256, -1);
            if (ready < 0 && errno != EINTR) {
                return;
            }
            for (int e = 0; e < ready; ++e) {
                const int fd = events[e].data.fd;
                if (fd == listener_) {
                    accept_one();
                } else if (sides_[fd].fd < 0) {
                    continue; // its pair ended earlier in this batch
                } else if ((events[e].events & EPOLLOUT) != 0) {
                    flush(fd);
                } else {
                    pass_on(fd);
                }
            }
        }
    }

  private:
    void watch(int fd, std::uint32_t what, int how = EPOLL_CTL_ADD) {
        epoll_event event{};
        event.events = what;
        event.data.fd = fd;
        epoll_ctl(poller_, how, fd, &event);
    }

    void accept_one() {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const int visitor =
            accept4(listener_, reinterpret_cast<sockaddr *>(&from), &size, SOCK_CLOEXEC);
        if (visitor < 0) {
            return;
        }
        // From the visitor's own loopback address, so the server counts each
        // visitor apart without being told (it is not told to trust this relay).
        from.sin_port = 0;
        const int server = loopback_socket(server_port_, false, &from);
        if (server < 0 || visitor >= MOST_CONNECTIONS || server >= MOST_CONNECTIONS) {
            close(visitor);
            if (server >= 0) {
                close(server);
            }
            return;
        }
        const int on = 1;
        setsockopt(visitor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sides_[visitor] = {visitor, server, {}};
        sides_[server] = {server, visitor, {}};
        watch(visitor, EPOLLIN);
        watch(server, EPOLLIN);
    }

    // What `fd` has read goes to its peer: sent at once, or the rest held
    // there and `fd` left unread until the peer takes it.
    void pass_on(int fd) {
        char chunk[65536];
        const ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            end_pair(fd);
            return;
        }
        if (got < 0) {
            return;
        }
        side &to = sides_[sides_[fd].peer];
        const ssize_t sent =
            send(to.fd, chunk, static_cast<std::size_t>(got), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN) {
            end_pair(fd);
            return;
        }
        const std::size_t done = sent < 0 ? 0 : static_cast<std::size_t>(sent);
        if (done < static_cast<std::size_t>(got)) {
            to.pending.assign(chunk + done, static_cast<std::size_t>(got) - done);
            watch(fd, 0, EPOLL_CTL_MOD);
            watch(to.fd, EPOLLOUT, EPOLL_CTL_MOD);
        }
    }

    void flush(int fd) {
        side &to = sides_[fd];
        const ssize_t sent =
            send(fd, to.pending.data(), to.pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN) {
            end_pair(fd);
            return;
        }
        to.pending.erase(0, sent < 0 ? 0 : static_cast<std::size_t>(sent));
        if (to.pending.empty()) {
            watch(fd, EPOLLIN, EPOLL_CTL_MOD);
            watch(to.peer, EPOLLIN, EPOLL_CTL_MOD);
        } else if (to.pending.size() > MOST_PENDING) {
            end_pair(fd);
        }
    }

    void end_pair(int fd) {
        const int peer = sides_[fd].peer;
        for (const int each : {fd, peer}) {
            close(each); // closing leaves the poller's set too
            sides_[each] = {};
        }
    }

    int listener_;
    unsigned short server_port_;
    std::vector<side> sides_; // by fd
    int poller_ = -1;
};

} // namespace

int main(int argc, char **argv) {
    const long port = argc == 2 ? std::atol(argv[1]) : 0;
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "usage: skyhurlers_net_splice SERVER_PORT\n");
        return 2;
    }
    const int listener = loopback_socket(0, true);
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (listener < 0 || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        std::fprintf(stderr, "skyhurlers_net_splice: cannot listen on 127.0.0.1\n");
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);
    std::printf("listening on 127.0.0.1 port %u\n", ntohs(address.sin_port));
    std::fflush(stdout);
    relay(listener, static_cast<unsigned short>(port)).run();
    return 0;
}
