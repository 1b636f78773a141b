// The server under load, on loopback: skyhurlers-server as its own process,
// ROOMS rooms of two clients each, every client typing 10 keys a second for
// SECONDS seconds. Reports the round trip of a key to both clients of its room
// (median, p99), the server's CPU (share of one core) and its peak memory, as
// JSON. The clients are plain sockets in one thread (epoll), with the upgrade
// and the frames written by hand, so that the measuring side stays light.
// Usage: skyhurlers_net_load SKYHURLERS_SERVER [ROOMS [SECONDS]]
#include "net/protocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_between(clock_type::time_point from, clock_type::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct client {
    int fd = -1;
    std::size_t room = 0;
    int side = 0; // 0 the room's maker, 1 the one who joined
    std::string inbox;
    std::size_t seen[2] = {0, 0}; // keys of each side received so far
};

struct sent_key {
    clock_type::time_point at;
    int arrivals = 0;
};

std::vector<std::vector<sent_key>> sent[2]; // [side][room]: its keys in order
std::vector<double> trips;

// From 127.1.X.Y, an address of each room's own: the server caps what one
// address may hold, and a thousand rooms are a thousand people.
int connect_to(unsigned short port, std::size_t room) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr =
        htonl((127u << 24) | (1u << 16) | static_cast<std::uint32_t>(room + 1));
    if (bind(fd, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0) {
        close(fd);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

bool send_all(int fd, const std::string &bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t done = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (done <= 0) {
            return false;
        }
        at += static_cast<std::size_t>(done);
    }
    return true;
}

std::string frame(const net::bytes &payload) {
    std::string out;
    out.push_back(static_cast<char>(0x82));
    out.push_back(static_cast<char>(0x80 | payload.size())); // every client message is < 126
    const char mask[4] = {1, 2, 3, 4};
    out.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        out.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
    }
    return out;
}

// The next whole server frame's payload in `inbox`, if there is one.
bool take_frame(std::string &inbox, std::string &payload) {
    if (inbox.size() < 2) {
        return false;
    }
    std::size_t length = static_cast<unsigned char>(inbox[1]) & 0x7F;
    std::size_t header = 2;
    if (length == 126) {
        if (inbox.size() < 4) {
            return false;
        }
        length = static_cast<std::size_t>(static_cast<unsigned char>(inbox[2]) << 8 |
                                          static_cast<unsigned char>(inbox[3]));
        header = 4;
    }
    if (inbox.size() < header + length) {
        return false;
    }
    payload = inbox.substr(header, length);
    inbox.erase(0, header + length);
    return true;
}

// Reads into the client's inbox; false if the server ended the connection.
bool read_more(client &each) {
    char chunk[4096];
    const ssize_t got = recv(each.fd, chunk, sizeof chunk, 0);
    if (got <= 0) {
        return false;
    }
    each.inbox.append(chunk, static_cast<std::size_t>(got));
    return true;
}

// Upgrades, then says hello and reads the welcome, all blocking: the setup phase.
bool greet(client &each, net::role wanted, const std::string &code, net::welcome &welcome) {
    if (!send_all(each.fd, "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n")) {
        return false;
    }
    std::size_t end = std::string::npos;
    while ((end = each.inbox.find("\r\n\r\n")) == std::string::npos) {
        if (!read_more(each)) {
            return false;
        }
    }
    each.inbox.erase(0, end + 4);
    const net::hello hello{net::PROTOCOL_VERSION, net::GAME_VERSION, wanted, code,
                           each.room * 2 + static_cast<std::size_t>(each.side) + 1};
    if (!send_all(each.fd, frame(net::encode(net::client_message(hello))))) {
        return false;
    }
    for (;;) {
        std::string payload;
        while (take_frame(each.inbox, payload)) {
            std::string why;
            auto message = net::decode_server(
                reinterpret_cast<const std::uint8_t *>(payload.data()), payload.size(), why);
            if (message && std::holds_alternative<net::welcome>(*message)) {
                welcome = std::get<net::welcome>(*message);
                return true;
            }
        }
        if (!read_more(each)) {
            return false;
        }
    }
}

void arrived(client &at, const std::string &payload, clock_type::time_point now) {
    if (payload.size() != 6 || payload[0] != 3) {
        return;
    }
    const int side = payload[5] == 'b' ? 1 : 0;
    std::vector<sent_key> &keys = sent[side][at.room];
    const std::size_t index = at.seen[side]++;
    if (index < keys.size() && ++keys[index].arrivals == 2) {
        trips.push_back(ms_between(keys[index].at, now));
    }
}

// utime + stime of a process in clock ticks, and its peak resident memory in kB.
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) {
            utime = std::atol(field.c_str());
        } else if (i == 15) {
            stime = std::atol(field.c_str());
            break;
        }
    }
    return utime + stime;
}

long peak_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: skyhurlers_net_load SKYHURLERS_SERVER [ROOMS [SECONDS]]\n");
        return 2;
    }
    const std::size_t rooms = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 30;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    int out[2];
    if (pipe(out) != 0) {
        return 1;
    }
    const pid_t server = fork();
    if (server == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(argv[1], argv[1], "--port", "0", "--bind", "127.0.0.1", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string printed;
    unsigned short port = 0;
    char chunk[512];
    while (port == 0) {
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0) {
            std::fprintf(stderr, "net_load: the server said no port\n");
            return 1;
        }
        printed.append(chunk, static_cast<std::size_t>(got));
        const std::size_t at = printed.find(" port ");
        if (at != std::string::npos && printed.find('\n', at) != std::string::npos) {
            port = static_cast<unsigned short>(std::atoi(printed.c_str() + at + 6));
        }
    }

    std::vector<client> clients(rooms * 2);
    sent[0].resize(rooms);
    sent[1].resize(rooms);
    for (std::size_t room = 0; room < rooms; ++room) {
        client &maker = clients[room * 2];
        client &joiner = clients[room * 2 + 1];
        maker.room = joiner.room = room;
        joiner.side = 1;
        maker.fd = connect_to(port, room);
        joiner.fd = connect_to(port, room);
        net::welcome made;
        net::welcome joined;
        if (maker.fd < 0 || joiner.fd < 0 || !greet(maker, net::role::create, "", made) ||
            !greet(joiner, net::role::join, made.join_code, joined)) {
            std::fprintf(stderr, "net_load: room %zu could not be made\n", room);
            kill(server, SIGTERM);
            return 1;
        }
    }

    const int poller = epoll_create1(0);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        epoll_event watch{};
        watch.events = EPOLLIN;
        watch.data.u64 = i;
        epoll_ctl(poller, EPOLL_CTL_ADD, clients[i].fd, &watch);
    }
    const std::string key_frame[2] = {frame(net::encode(net::client_message(net::typed_key{'a'}))),
                                      frame(net::encode(net::client_message(net::typed_key{'b'})))};
    const long ticks_before = cpu_ticks(server);
    const auto start = clock_type::now();
    const auto finish = start + std::chrono::seconds(seconds);
    // Client i types at start + i * 100 ms / clients + k * 100 ms: evenly spread.
    const double spacing_ms = 100.0 / static_cast<double>(clients.size());
    std::size_t next_client = 0;
    long round = 0;
    std::vector<epoll_event> events(256);
    while (clock_type::now() < finish) {
        auto now = clock_type::now();
        for (;;) {
            const double due =
                static_cast<double>(round) * 100.0 + static_cast<double>(next_client) * spacing_ms;
            if (ms_between(start, now) < due) {
                break;
            }
            client &typist = clients[next_client];
            sent[typist.side][typist.room].push_back({now, 0});
            send_all(typist.fd, key_frame[typist.side]);
            if (++next_client == clients.size()) {
                next_client = 0;
                ++round;
            }
        }
        const int ready = epoll_wait(poller, events.data(), static_cast<int>(events.size()), 1);
        now = clock_type::now();
        for (int e = 0; e < ready; ++e) {
            client &each = clients[events[static_cast<std::size_t>(e)].data.u64];
            const ssize_t got = recv(each.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got <= 0) {
                continue;
            }
            each.inbox.append(chunk, static_cast<std::size_t>(got));
            std::string payload;
            while (take_frame(each.inbox, payload)) {
                arrived(each, payload, now);
            }
        }
    }
    const double elapsed_s = ms_between(start, clock_type::now()) / 1000;
    const long ticks = cpu_ticks(server) - ticks_before;
    const long peak = peak_kb(server);
    for (const client &each : clients) {
        close(each.fd);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    if (trips.empty()) {
        return 1;
    }
    std::sort(trips.begin(), trips.end());
    const auto at = [](double q) {
        return trips[static_cast<std::size_t>(q * static_cast<double>(trips.size() - 1))];
    };
    std::printf("{\"load_rooms\": %zu, \"load_seconds\": %d, \"load_keys\": %zu, "
                "\"load_round_trip_median_ms\": %.3f, \"load_round_trip_p99_ms\": %.3f, "
                "\"load_server_cpu_percent\": %.1f, \"load_server_peak_mb\": %.1f}\n",
                rooms, seconds, trips.size(), at(0.5), at(0.99),
                100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
                    elapsed_s,
                static_cast<double>(peak) / 1024);
    return 0;
}
