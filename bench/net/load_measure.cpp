// A room server under load, on loopback, as its own process: ROOMS rooms of two
// clients, typing on a schedule, every key timed to its arrival at each client
// that should get it, and counted. The clients are plain sockets in one thread
// (epoll), the upgrade and the frames written by hand, so the measuring side
// stays light. After the typing the tool drains: it reads until every key has
// arrived or the drain's time is up; a key one client still lacks then is lost
// (counted apart for a client the server cut off). The server's CPU is given
// per thread, over the typing. With --reconnect each client of the game's
// protocol leaves now and then (a close, answered) and comes back with its
// token: the keys of the welcome's log it had not seen count as arrived then.
// With --warmup the typing begins W s earlier: those keys are sent, counted
// and must arrive like any, but their round trips are given apart and the
// server's CPU is taken after them, as thousands of clients that start typing
// in the same instant keep the machine's scheduler settling for a second or two.
// With --processes the server runs as N processes, the rooms spread over them
// as a proxy would; with --clients the clients are split among C processes
// of this tool (each process may hold only so many sockets).
//
// The same load runs against three servers, for ratios: `room`, the game's
// protocol (hello, welcome, typed keys, sequenced keys to both players);
// `relay`, a server that sends every message to each client of the room its
// path names (bench/net/ws_relay.mjs); `echo`, one that sends each message back
// to its sender only (skyhurlers_net_echo, the floor).
//
// Usage: skyhurlers_net_load room|relay|echo [--rooms R] [--every MS] [--one-typist]
//            [--seconds S] [--warmup W] [--back-to-back N] [--drain S] [--reconnect S]
//            [--processes N] [--clients C] -- SERVER [ARGUMENT...]
//   --every MS        each typist types a key every MS ms (default 100), for S seconds
//   --one-typist      only the room's maker types (a person at the keyboard)
//   --back-to-back N  one typist, N keys, each typed once the last has arrived
//   --reconnect S     each client leaves and comes back every S s (the game's protocol)
// The server prints "... port N" on its first lines; the tool ends it with SIGTERM.
#include "net/codes.h"
#include "net/protocol.h"

#include <arpa/inet.h>
#include <dirent.h>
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
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_between(clock_type::time_point from, clock_type::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

enum class wire { room, relay, echo };

struct settings {
    wire kind = wire::room;
    std::size_t rooms = 1000;
    double every_ms = 100;
    bool one_typist = false;
    int seconds = 30;
    int warmup_seconds = 0;
    std::size_t back_to_back = 0; // 0: typing on the schedule
    int drain_seconds = 10;
    int reconnect_seconds = 0;  // 0: no client leaves
    std::size_t processes = 1;  // of the server
    std::size_t clients = 1;    // processes of this tool
    std::vector<char *> server; // the command, null-terminated
};

struct client {
    int fd = -1;
    std::size_t room = 0;   // in this process's share
    std::size_t number = 0; // among all the rooms
    unsigned short port = 0;
    std::string join_code;
    int side = 0; // 0 the room's maker, 1 the one who joined
    bool dropped = false;
    std::string inbox;
    std::size_t seen[2] = {0, 0}; // keys of each side received so far
};

struct sent_key {
    clock_type::time_point at;
    int arrivals = 0;
};

// From 127.1.X.Y, an address of each room's own: the server caps what one
// address may hold, and a thousand rooms are a thousand people.
int connect_to(unsigned short port, std::size_t number) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr =
        htonl((127u << 24) | (1u << 16) | static_cast<std::uint32_t>(number + 1));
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
    out.push_back(static_cast<char>(0x80 | payload.size())); // every message here is < 126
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

bool upgrade(client &each, const std::string &path) {
    if (!send_all(each.fd,
                  "GET " + path +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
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
    const bool switched = each.inbox.rfind("HTTP/1.1 101", 0) == 0;
    each.inbox.erase(0, end + 4);
    return switched;
}

// Says hello and reads the welcome, blocking: the game's setup.
bool greet(client &each, net::role wanted, const std::string &code, net::welcome &welcome) {
    const net::hello hello{net::PROTOCOL_VERSION,
                           net::GAME_VERSION,
                           wanted,
                           code,
                           each.number * 2 + static_cast<std::size_t>(each.side) + 1,
                           each.side == 0 ? net::SEAT_1 : net::SEAT_2};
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

// Both clients of a room connected and ready for keys.
bool open_room(wire kind, client &maker, client &joiner) {
    maker.fd = connect_to(maker.port, maker.number);
    joiner.fd = connect_to(joiner.port, joiner.number);
    if (maker.fd < 0 || joiner.fd < 0) {
        return false;
    }
    if (kind != wire::room) {
        const std::string path = "/room/" + std::to_string(maker.number);
        return upgrade(maker, path) && upgrade(joiner, path);
    }
    net::welcome made;
    net::welcome joined;
    // The joiner asks for the code's path, as a client behind a proxy must.
    if (!upgrade(maker, "/ws") || !greet(maker, net::role::create, "", made)) {
        return false;
    }
    maker.join_code = joiner.join_code = made.join_code;
    return upgrade(joiner, net::room_path(made.join_code)) &&
           greet(joiner, net::role::join, made.join_code, joined);
}

// One thread's CPU ticks (utime + stime) and name, from /proc/PID/task/TID/stat.
struct thread_ticks {
    std::string name;
    long ticks = 0;
};

std::map<long, thread_ticks> threads_of(pid_t pid) {
    std::map<long, thread_ticks> threads;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR *tasks = opendir(folder.c_str());
    if (tasks == nullptr) {
        return threads;
    }
    while (const dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream stat(folder + "/" + entry->d_name + "/stat");
        const std::string text((std::istreambuf_iterator<char>(stat)),
                               std::istreambuf_iterator<char>());
        const std::size_t open = text.find('(');
        const std::size_t shut = text.rfind(')');
        if (open == std::string::npos || shut == std::string::npos) {
            continue;
        }
        std::istringstream fields(text.substr(shut + 2));
        std::string field;
        thread_ticks thread{text.substr(open + 1, shut - open - 1), 0};
        for (int i = 3; fields >> field; ++i) {
            if (i == 14 || i == 15) {
                thread.ticks += std::atol(field.c_str());
            }
            if (i == 15) {
                break;
            }
        }
        threads[std::atol(entry->d_name)] = thread;
    }
    closedir(tasks);
    return threads;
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

// Starts the server and reads its port from what it prints.
std::optional<unsigned short> start_server(const settings &wanted, pid_t &server) {
    int out[2];
    if (pipe(out) != 0) {
        return std::nullopt;
    }
    server = fork();
    if (server == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execvp(wanted.server[0], wanted.server.data());
        _exit(127);
    }
    close(out[1]);
    std::string printed;
    char chunk[512];
    for (;;) {
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0) {
            return std::nullopt;
        }
        printed.append(chunk, static_cast<std::size_t>(got));
        const std::size_t at = printed.find(" port ");
        if (at != std::string::npos && printed.find('\n', at) != std::string::npos) {
            return static_cast<unsigned short>(std::atoi(printed.c_str() + at + 6));
        }
    }
}

// What one process of this tool measured, sent to the first whole.
struct tally {
    std::uint64_t keys_sent = 0;
    std::uint64_t lost = 0;
    std::uint64_t lost_to_clients_cut_off = 0;
    std::uint64_t clients_cut_off = 0;
    std::uint64_t reconnects = 0;
    std::uint64_t trips = 0;        // round trips that follow, as doubles,
    std::uint64_t warmup_trips = 0; // then those of the keys typed in the warm-up
};

class load {
  public:
    // Rooms [first, first + count) of all, room N on the server at ports[N % ports].
    load(const settings &wanted, std::size_t first, std::size_t count,
         const std::vector<unsigned short> &ports)
        : wanted_(wanted) {
        clients_.resize(count * 2);
        sent_[0].resize(count);
        sent_[1].resize(count);
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            clients_[i].room = i / 2;
            clients_[i].number = first + i / 2;
            clients_[i].port = ports[clients_[i].number % ports.size()];
            clients_[i].side = static_cast<int>(i % 2);
        }
        for (int side = 0; side < 2; ++side) {
            const net::bytes key = wanted.kind == wire::room
                                       ? net::encode(net::client_message(
                                             net::typed_key{static_cast<std::uint8_t>('a' + side)}))
                                       : net::encode(net::server_message(net::sequenced_key{
                                             0, static_cast<std::uint8_t>('a' + side)}));
            key_frame_[side] = frame(key);
        }
    }

    bool open() {
        for (std::size_t room = 0; room * 2 < clients_.size(); ++room) {
            if (!open_room(wanted_.kind, clients_[room * 2], clients_[room * 2 + 1])) {
                std::fprintf(stderr, "net_load: room %zu could not be made\n",
                             clients_[room * 2].number);
                return false;
            }
        }
        poller_ = epoll_create1(0);
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            epoll_event watch{};
            watch.events = EPOLLIN;
            watch.data.u64 = i;
            epoll_ctl(poller_, EPOLL_CTL_ADD, clients_[i].fd, &watch);
        }
        return true;
    }

    // Types on the schedule until `finish`, reading what comes back.
    void type_on_schedule() {
        std::vector<std::size_t> typists;
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            if (!wanted_.one_typist || clients_[i].side == 0) {
                typists.push_back(i);
            }
        }
        const auto start = clock_type::now();
        timed_from_ = start + std::chrono::seconds(wanted_.warmup_seconds);
        const auto finish = timed_from_ + std::chrono::seconds(wanted_.seconds);
        // Typist j types at start + j * spacing + k * every: evenly spread;
        // so are the clients' returns.
        const double spacing_ms = wanted_.every_ms / static_cast<double>(typists.size());
        const double return_ms = wanted_.reconnect_seconds * 1000.0;
        const double return_spacing_ms = return_ms / static_cast<double>(clients_.size());
        std::size_t next = 0;
        long round = 0;
        std::size_t next_return = 0;
        long return_round = 0;
        while (clock_type::now() < finish) {
            const auto now = clock_type::now();
            while (return_ms > 0 &&
                   ms_between(start, now) >=
                       return_ms * static_cast<double>(return_round) +
                           return_spacing_ms * static_cast<double>(next_return + 1)) {
                come_back(clients_[next_return]);
                if (++next_return == clients_.size()) {
                    next_return = 0;
                    ++return_round;
                }
            }
            for (;;) {
                const double due = static_cast<double>(round) * wanted_.every_ms +
                                   static_cast<double>(next) * spacing_ms;
                if (ms_between(start, now) < due) {
                    break;
                }
                type(clients_[typists[next]]);
                if (++next == typists.size()) {
                    next = 0;
                    ++round;
                }
            }
            read_ready(1);
        }
    }

    // One key after another, each once the last has reached everyone.
    void type_back_to_back() {
        client &typist = clients_[0];
        for (std::size_t i = 0; i < wanted_.back_to_back && !typist.dropped; ++i) {
            type(typist);
            const auto limit = clock_type::now() + std::chrono::seconds(5);
            while (sent_[0][0].back().arrivals < recipients() && clock_type::now() < limit) {
                read_ready(5);
            }
        }
    }

    // Reads until every key has reached every client still there, or `limit`.
    void drain(std::chrono::seconds limit) {
        const auto until = clock_type::now() + limit;
        while (missing(false) > 0 && clock_type::now() < until) {
            read_ready(10);
        }
    }

    // Keys that a client still lacks: of the clients still connected, or of
    // those the server cut off.
    std::size_t missing(bool of_dropped) const {
        std::size_t count = 0;
        for (const client &each : clients_) {
            if (each.dropped != of_dropped) {
                continue;
            }
            for (int side = 0; side < 2; ++side) {
                if (wanted_.kind == wire::echo && side != each.side) {
                    continue;
                }
                count += sent_[side][each.room].size() - each.seen[side];
            }
        }
        return count;
    }

    std::size_t keys_sent() const {
        std::size_t count = 0;
        for (const auto &side : sent_) {
            for (const auto &room : side) {
                count += room.size();
            }
        }
        return count;
    }
    tally counted() const {
        tally sum;
        sum.keys_sent = keys_sent();
        sum.lost = missing(false);
        sum.lost_to_clients_cut_off = missing(true);
        sum.clients_cut_off = dropped();
        sum.reconnects = reconnects_;
        sum.trips = trips_.size();
        sum.warmup_trips = warmup_trips_.size();
        return sum;
    }

    std::size_t dropped() const {
        return static_cast<std::size_t>(std::count_if(
            clients_.begin(), clients_.end(), [](const client &each) { return each.dropped; }));
    }
    std::vector<double> &trips() { return trips_; }
    std::vector<double> &warmup_trips() { return warmup_trips_; }

    void close_all() {
        for (const client &each : clients_) {
            if (each.fd >= 0) {
                close(each.fd);
            }
        }
    }

  private:
    // How many clients each key goes to: both players, or back to its typist.
    int recipients() const { return wanted_.kind == wire::echo ? 1 : 2; }

    void type(client &typist) {
        if (typist.dropped) {
            return;
        }
        sent_[typist.side][typist.room].push_back({clock_type::now(), 0});
        if (!send_all(typist.fd, key_frame_[typist.side])) {
            drop(typist);
        }
    }

    void drop(client &each) {
        each.dropped = true;
        epoll_ctl(poller_, EPOLL_CTL_DEL, each.fd, nullptr);
    }

    // The client leaves as a page closing does (a close, read to the
    // server's answer, so every key it sent is in the log), then comes back
    // with its token; the keys of the welcome's log it had not seen arrive now.
    void come_back(client &each) {
        if (each.dropped || wanted_.kind != wire::room) {
            return;
        }
        epoll_ctl(poller_, EPOLL_CTL_DEL, each.fd, nullptr);
        const char mask[4] = {1, 2, 3, 4};
        const std::string close_frame = {static_cast<char>(0x88),
                                         static_cast<char>(0x82),
                                         mask[0],
                                         mask[1],
                                         mask[2],
                                         mask[3],
                                         static_cast<char>(0x03 ^ mask[0]),
                                         static_cast<char>(0xE8 ^ mask[1])};
        send_all(each.fd, close_frame);
        for (bool answered = false; !answered;) {
            std::string payload;
            while (!answered && take_frame(each.inbox, payload)) {
                answered = payload == std::string("\x03\xe8", 2);
                arrived(each, payload, clock_type::now());
            }
            if (!answered && !read_more(each)) {
                break;
            }
        }
        close(each.fd);
        each.inbox.clear();
        net::welcome back;
        each.fd = connect_to(each.port, each.number);
        if (each.fd < 0 || !upgrade(each, net::room_path(each.join_code)) ||
            !greet(each, net::role::join, each.join_code, back)) {
            each.dropped = true;
            return;
        }
        ++reconnects_;
        const auto now = clock_type::now();
        for (int side = 0; side < 2; ++side) {
            const std::uint8_t seat = side == 0 ? net::SEAT_1 : net::SEAT_2;
            const auto in_log = static_cast<std::size_t>(
                std::count(back.log_seats.begin(), back.log_seats.end(), seat));
            while (each.seen[side] < in_log) {
                arrived_key(each, side, now);
            }
        }
        std::string payload;
        while (take_frame(each.inbox, payload)) {
            arrived(each, payload, now);
        }
        epoll_event watch{};
        watch.events = EPOLLIN;
        watch.data.u64 = static_cast<std::uint64_t>(&each - clients_.data());
        epoll_ctl(poller_, EPOLL_CTL_ADD, each.fd, &watch);
    }

    void read_ready(int wait_ms) {
        epoll_event events[256];
        const int ready = epoll_wait(poller_, events, 256, wait_ms);
        const auto now = clock_type::now();
        char chunk[4096];
        for (int e = 0; e < ready; ++e) {
            client &each = clients_[events[e].data.u64];
            const ssize_t got = recv(each.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                drop(each);
                continue;
            }
            if (got < 0) {
                continue;
            }
            each.inbox.append(chunk, static_cast<std::size_t>(got));
            std::string payload;
            while (take_frame(each.inbox, payload)) {
                arrived(each, payload, now);
            }
        }
    }

    void arrived(client &at, const std::string &payload, clock_type::time_point now) {
        // A sequenced key: its kind, its place in the log, its code, its seats.
        if (payload.size() != 7 || payload[0] != 3) {
            return;
        }
        arrived_key(at, payload[5] == 'b' ? 1 : 0, now);
    }

    void arrived_key(client &at, int side, clock_type::time_point now) {
        std::vector<sent_key> &keys = sent_[side][at.room];
        const std::size_t index = at.seen[side]++;
        if (index < keys.size() && ++keys[index].arrivals == recipients()) {
            (keys[index].at < timed_from_ ? warmup_trips_ : trips_)
                .push_back(ms_between(keys[index].at, now));
        }
    }

    const settings &wanted_;
    std::vector<client> clients_;
    std::vector<std::vector<sent_key>> sent_[2]; // [side][room]: its keys in order
    std::string key_frame_[2];
    std::vector<double> trips_;
    std::vector<double> warmup_trips_;
    clock_type::time_point timed_from_ = clock_type::time_point::min();
    std::size_t reconnects_ = 0;
    int poller_ = -1;
};

bool parse(int argc, char **argv, settings &wanted) {
    if (argc < 2) {
        return false;
    }
    const std::string kind = argv[1];
    if (kind == "room") {
        wanted.kind = wire::room;
    } else if (kind == "relay") {
        wanted.kind = wire::relay;
    } else if (kind == "echo") {
        wanted.kind = wire::echo;
    } else {
        return false;
    }
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string name = argv[i];
        if (name == "--one-typist") {
            wanted.one_typist = true;
            continue;
        }
        if (i + 1 == argc) {
            return false;
        }
        const long value = std::atol(argv[++i]);
        if (value <= 0 || value > 100000) {
            return false;
        }
        if (name == "--rooms") {
            wanted.rooms = static_cast<std::size_t>(value);
        } else if (name == "--every") {
            wanted.every_ms = static_cast<double>(value);
        } else if (name == "--seconds") {
            wanted.seconds = static_cast<int>(value);
        } else if (name == "--back-to-back") {
            wanted.back_to_back = static_cast<std::size_t>(value);
        } else if (name == "--warmup") {
            wanted.warmup_seconds = static_cast<int>(value);
        } else if (name == "--drain") {
            wanted.drain_seconds = static_cast<int>(value);
        } else if (name == "--reconnect") {
            wanted.reconnect_seconds = static_cast<int>(value);
        } else if (name == "--processes") {
            wanted.processes = static_cast<std::size_t>(value);
        } else if (name == "--clients") {
            wanted.clients = static_cast<std::size_t>(value);
        } else {
            return false;
        }
    }
    for (++i; i < argc; ++i) {
        wanted.server.push_back(argv[i]);
    }
    wanted.server.push_back(nullptr);
    return wanted.server.size() > 1;
}

double quantile(const std::vector<double> &sorted, double q) {
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

// The server's threads' CPU ticks, of every process.
std::map<long, thread_ticks> threads_of_all(const std::vector<pid_t> &servers) {
    std::map<long, thread_ticks> all;
    for (const pid_t server : servers) {
        const std::map<long, thread_ticks> threads = threads_of(server);
        all.insert(threads.begin(), threads.end());
    }
    return all;
}

bool write_all(int fd, const void *data, std::size_t size) {
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t done = write(fd, bytes, size);
        if (done <= 0) {
            return false;
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool read_all(int fd, void *data, std::size_t size) {
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t done = read(fd, bytes, size);
        if (done <= 0) {
            return false;
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// One process of this tool: told each step by a byte on `orders`, it opens
// its rooms, types, drains, and reports a byte after each step, then its
// tally and round trips.
struct worker {
    pid_t pid = -1;
    int orders = -1;
    int reports = -1;
};

int work(const settings &wanted, load &share, int orders, int reports) {
    char step = 0;
    const char opened = share.open() ? 'o' : 'x';
    if (!write_all(reports, &opened, 1) || opened == 'x' || !read_all(orders, &step, 1)) {
        return 1;
    }
    if (wanted.back_to_back > 0) {
        share.type_back_to_back();
    } else {
        share.type_on_schedule();
    }
    if (!write_all(reports, "t", 1) || !read_all(orders, &step, 1)) {
        return 1;
    }
    share.drain(std::chrono::seconds(wanted.drain_seconds));
    const tally sum = share.counted();
    const std::vector<double> &trips = share.trips();
    const std::vector<double> &warmup_trips = share.warmup_trips();
    write_all(reports, &sum, sizeof sum);
    write_all(reports, trips.data(), trips.size() * sizeof(double));
    write_all(reports, warmup_trips.data(), warmup_trips.size() * sizeof(double));
    share.close_all();
    return 0;
}

std::vector<worker> start_workers(const settings &wanted,
                                  const std::vector<unsigned short> &ports) {
    std::vector<worker> workers;
    for (std::size_t w = 0; w < wanted.clients; ++w) {
        int orders[2];
        int reports[2];
        if (pipe(orders) != 0 || pipe(reports) != 0) {
            break;
        }
        const std::size_t first = w * wanted.rooms / wanted.clients;
        const std::size_t count = (w + 1) * wanted.rooms / wanted.clients - first;
        const pid_t pid = fork();
        if (pid == 0) {
            close(orders[1]);
            close(reports[0]);
            load share(wanted, first, count, ports);
            _exit(work(wanted, share, orders[0], reports[1]));
        }
        close(orders[0]);
        close(reports[1]);
        workers.push_back({pid, orders[1], reports[0]});
    }
    return workers;
}

// Every worker's report of one step; false if one failed.
bool all_report(const std::vector<worker> &workers) {
    bool fine = true;
    for (const worker &each : workers) {
        char report = 0;
        fine = read_all(each.reports, &report, 1) && report != 'x' && fine;
    }
    return fine;
}

void order_all(const std::vector<worker> &workers) {
    for (const worker &each : workers) {
        write_all(each.orders, "g", 1);
    }
}

void end_all(const std::vector<pid_t> &servers, const std::vector<worker> &workers) {
    for (const worker &each : workers) {
        close(each.orders);
        close(each.reports);
        waitpid(each.pid, nullptr, 0);
    }
    for (const pid_t server : servers) {
        kill(server, SIGTERM);
    }
    for (const pid_t server : servers) {
        waitpid(server, nullptr, 0);
    }
}

} // namespace

int main(int argc, char **argv) {
    settings wanted;
    if (!parse(argc, argv, wanted) || wanted.clients > wanted.rooms ||
        (wanted.back_to_back > 0 && wanted.clients > 1)) {
        std::fprintf(stderr, "usage: skyhurlers_net_load room|relay|echo [--rooms R] [--every MS] "
                             "[--one-typist] [--seconds S] [--warmup W] [--back-to-back N] "
                             "[--drain S] [--reconnect S] [--processes N] [--clients C] -- "
                             "SERVER [ARGUMENT...]\n");
        return 2;
    }
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    std::vector<pid_t> servers;
    std::vector<unsigned short> ports;
    for (std::size_t i = 0; i < wanted.processes; ++i) {
        pid_t server = -1;
        const std::optional<unsigned short> port = start_server(wanted, server);
        if (server > 0) {
            servers.push_back(server);
        }
        if (!port) {
            std::fprintf(stderr, "net_load: the server said no port\n");
            end_all(servers, {});
            return 1;
        }
        ports.push_back(*port);
    }
    const std::vector<worker> workers = start_workers(wanted, ports);
    if (workers.size() != wanted.clients || !all_report(workers)) {
        end_all(servers, workers);
        return 1;
    }
    order_all(workers);
    std::this_thread::sleep_for(std::chrono::seconds(wanted.warmup_seconds));
    const std::map<long, thread_ticks> before = threads_of_all(servers);
    const auto start = clock_type::now();
    all_report(workers);
    const double typing_s = ms_between(start, clock_type::now()) / 1000;
    const std::map<long, thread_ticks> after = threads_of_all(servers);
    order_all(workers);
    tally sum;
    std::vector<double> trips;
    std::vector<double> warmup_trips;
    for (const worker &each : workers) {
        tally part;
        if (!read_all(each.reports, &part, sizeof part)) {
            continue;
        }
        std::vector<double> part_trips(part.trips);
        read_all(each.reports, part_trips.data(), part_trips.size() * sizeof(double));
        trips.insert(trips.end(), part_trips.begin(), part_trips.end());
        part_trips.resize(part.warmup_trips);
        read_all(each.reports, part_trips.data(), part_trips.size() * sizeof(double));
        warmup_trips.insert(warmup_trips.end(), part_trips.begin(), part_trips.end());
        sum.keys_sent += part.keys_sent;
        sum.lost += part.lost;
        sum.lost_to_clients_cut_off += part.lost_to_clients_cut_off;
        sum.clients_cut_off += part.clients_cut_off;
        sum.reconnects += part.reconnects;
    }
    long peak = 0;
    for (const pid_t server : servers) {
        peak += peak_kb(server);
    }
    end_all(servers, workers);

    const double tick_s = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::string threads;
    double total_percent = 0;
    double busiest_percent = 0;
    for (const auto &[id, thread] : after) {
        const auto earlier = before.find(id);
        const long ticks = thread.ticks - (earlier == before.end() ? 0 : earlier->second.ticks);
        const double percent = 100.0 * static_cast<double>(ticks) * tick_s / typing_s;
        total_percent += percent;
        busiest_percent = std::max(busiest_percent, percent);
        if (ticks > 0) {
            char entry[160];
            std::snprintf(entry, sizeof entry, "%s{\"name\": \"%s\", \"cpu_percent\": %.1f}",
                          threads.empty() ? "" : ", ", thread.name.c_str(), percent);
            threads += entry;
        }
    }
    std::sort(trips.begin(), trips.end());
    const double median = trips.empty() ? -1 : quantile(trips, 0.5);
    const double p99 = trips.empty() ? -1 : quantile(trips, 0.99);
    std::sort(warmup_trips.begin(), warmup_trips.end());
    const double warmup_p99 = warmup_trips.empty() ? -1 : quantile(warmup_trips, 0.99);
    double load_average = 0;
    if (std::FILE *averages = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(averages, "%lf", &load_average) != 1) {
            load_average = 0;
        }
        std::fclose(averages);
    }
    std::printf("{\"wire\": \"%s\", \"rooms\": %zu, \"processes\": %zu, \"seconds\": %.1f, "
                "\"keys_sent\": %llu, \"keys_arrived_everywhere\": %zu, \"lost\": %llu, "
                "\"clients_cut_off\": %llu, \"lost_to_clients_cut_off\": %llu, "
                "\"reconnects\": %llu, \"round_trip_median_ms\": %.3f, "
                "\"round_trip_p99_ms\": %.3f, \"server_cpu_percent\": %.1f, "
                "\"server_busiest_thread_percent\": %.1f, \"server_threads\": [%s], "
                "\"server_peak_mb\": %.1f, \"load_average\": %.2f, \"warmup_seconds\": %d, "
                "\"warmup_round_trip_p99_ms\": %.3f}\n",
                argv[1], wanted.rooms, wanted.processes, typing_s,
                static_cast<unsigned long long>(sum.keys_sent), trips.size() + warmup_trips.size(),
                static_cast<unsigned long long>(sum.lost),
                static_cast<unsigned long long>(sum.clients_cut_off),
                static_cast<unsigned long long>(sum.lost_to_clients_cut_off),
                static_cast<unsigned long long>(sum.reconnects), median, p99, total_percent,
                busiest_percent, threads.c_str(), static_cast<double>(peak) / 1024, load_average,
                wanted.warmup_seconds, warmup_p99);
    return trips.empty() ? 1 : 0;
}
