// Hosting starts a server on its own thread and joins it like any client,
// through a loopback link instead of a socket to itself (so it listens on any
// address it is given), and plays exactly as a friend who joined does.
#include "desktop_network.h"
#include "computer/typist.h"

#include "game/main.h"
#include "net/websocket/server.h"
#include "netplay/loopback_link.h"
#include "netplay/network_backend.h"
#include "netplay/network_options.h"
#include "platform/run.h"

#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr auto WELCOME_TIME = std::chrono::seconds(10);

// The sequencer of a hosted game, serving until the game ends.
class hosted_server {
  public:
    explicit hosted_server(const desktop_options &options) {
        net::server_settings settings;
        settings.bind = options.bind.value_or("0.0.0.0");
        settings.port = static_cast<unsigned short>(options.port.value_or(8080));
        settings.web_dir = options.web_dir;
        server_ = std::make_unique<net::server>(settings);
        serving_ = std::thread([this] { server_->run(); });
        const std::string port = std::to_string(server_->port());
        std::printf("skyhurlers: hosting on %s port %s%s\n", settings.bind.c_str(), port.c_str(),
                    settings.bind == "0.0.0.0" ? " (every interface: whoever reaches this machine "
                                                 "on that port can join with the code, or make "
                                                 "rooms; --bind narrows it)"
                                               : "");
    }
    ~hosted_server() {
        server_->stop();
        serving_.join();
    }
    unsigned short port() const { return server_->port(); }
    net::local_clients &rooms() { return *server_; }

  private:
    std::unique_ptr<net::server> server_;
    std::thread serving_;
};

std::string room_title(const netplay::room_client &room, const netplay::room_status &status) {
    std::string text;
    if (room.player()) {
        text += "join " + room.join_code() + ", ";
    }
    text += "watch " + room.watch_code() + " - ";
    if (!status.connected) {
        return text + "connection lost, trying again";
    }
    return text + std::to_string(status.players) + (status.players == 1 ? " player" : " players") +
           ", " + std::to_string(status.watchers) + " watching";
}

} // namespace

int play_on_network(const desktop_options &options, pc::desktop::backend &window) {
    std::unique_ptr<hosted_server> server;
    std::unique_ptr<netplay::room_client> joined;
    try {
        if (options.host) {
            server = std::make_unique<hosted_server>(options);
            joined = std::make_unique<netplay::room_client>(
                net::role::create, "",
                [&server](netplay::link_events &events) {
                    return std::make_unique<netplay::loopback_link>(server->rooms(), events);
                },
                netplay::reconnect_policy{},
                netplay::seats_to_ask(options.network, net::role::create, options.computer.plays[0],
                                      options.computer.plays[1]));
        } else {
            netplay::room_address address = *options.network.room;
            address.seats =
                netplay::seats_to_ask(options.network, address.wanted, options.computer.plays[0],
                                      options.computer.plays[1]);
            joined = netplay::join_over_socket(address);
        }
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "skyhurlers: %s\n", failure.what());
        return 1;
    }
    netplay::room_client &room = *joined;
    std::string why;
    if (!room.wait_welcome(WELCOME_TIME, why)) {
        std::fprintf(stderr, "skyhurlers: %s\n", why.c_str());
        return 1;
    }
    if (room.player()) {
        std::printf("skyhurlers: join code %s, watch code %s\n", room.join_code().c_str(),
                    room.watch_code().c_str());
    }
    if (server) {
        const std::string port = std::to_string(server->port());
        std::printf("  a friend plays with: skyhurlers --join THIS-MACHINE:%s %s\n", port.c_str(),
                    room.join_code().c_str());
        if (options.web_dir) {
            std::printf("  or opens http://THIS-MACHINE:%s/#join=%s\n", port.c_str(),
                        room.join_code().c_str());
        }
    }
    std::fflush(stdout);
    // A computer player types into the room like a person at this keyboard.
    std::optional<computer::typist> computer;
    if (options.computer.any()) {
        computer.emplace(window.local_keyboard(), options.computer,
                         static_cast<long>(room.clock_value()));
    }
    netplay::network_source keys(room, computer ? static_cast<pc::key_source &>(*computer)
                                                : window.local_keyboard());
    netplay::network_backend network(window, room, keys);
    network.on_status(
        [&](const netplay::room_status &status) { window.show_room(room_title(room, status)); });
    pc::run(network, [] { GameMain(); });
    room.leave();
    const std::string fault = keys.fault();
    if (!fault.empty()) {
        std::fprintf(stderr, "skyhurlers: %s\n", fault.c_str());
        return 1;
    }
    return 0;
}
