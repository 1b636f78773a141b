// Hosting starts a server on its own thread and joins it like any client,
// through a loopback link instead of a socket to itself (so it listens on any
// address it is given), and plays exactly as a friend who joined does.
#include "desktop_network.h"
#include "computer/typist.h"

#include "app/room_overlay.h"
#include "game/main.h"
#include "net/websocket/server.h"
#include "netplay/loopback_link.h"
#include "netplay/name_keys.h"
#include "netplay/network_backend.h"
#include "netplay/network_options.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "record/recorder.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr auto WELCOME_TIME = std::chrono::seconds(10);
constexpr auto WELCOME_SLICE = std::chrono::milliseconds(50);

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
    // Draining lets the host's goodbye reach every friend before the sockets
    // close, so they read "the host ended the game" (it takes a few seconds at most).
    ~hosted_server() {
        server_->drain();
        serving_.join();
    }
    unsigned short port() const { return server_->port(); }
    net::local_clients &rooms() { return *server_; }

  private:
    std::unique_ptr<net::server> server_;
    std::thread serving_;
};

// A network game that could not start: `why` on standard error as before,
// `lines` in the window, which waits for a key.
int cannot_start(pc::desktop::backend &window, const std::string &why,
                 std::vector<std::string> lines) {
    std::fprintf(stderr, "skyhurlers: %s\n", why.c_str());
    show_until_key(window, std::move(lines), false);
    return 1;
}

// Waits for the room's welcome with the window alive (it can be closed) and
// saying so; false with the reason if the room refused or never answered.
bool wait_for_welcome(pc::desktop::backend &window, netplay::room_client &room, room_overlay &shown,
                      std::string &why) {
    show_black(window);
    const auto deadline = std::chrono::steady_clock::now() + WELCOME_TIME;
    for (;;) {
        if (room.wait_welcome(WELCOME_SLICE, why)) {
            return true;
        }
        if (room.view().finished) {
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            why = "the server did not answer in time";
            return false;
        }
        shown.look();
        window.idle(window.clock_ms() + static_cast<long>(WELCOME_SLICE.count()));
    }
}

} // namespace

int play_on_network(const desktop_options &options, pc::desktop::backend &window,
                    const std::function<void(const record::match &)> &keep) {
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
        return cannot_start(
            window, failure.what(),
            {options.host ? "cannot host the game" : "cannot join: cannot reach the server",
             failure.what()});
    }
    netplay::room_client &room = *joined;
    room_overlay shown(window, room);
    std::string why;
    bool welcomed = false;
    try {
        welcomed = wait_for_welcome(window, room, shown, why);
    } catch (const pc::quit &) {
        return 0;
    }
    if (!welcomed) {
        netplay::room_view refused = room.view();
        refused.finished = true;
        refused.fault = why;
        shown.messages().see(refused);
        return cannot_start(window, why, shown.standing());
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
    record::recorder recorder(keys, [&keys] { return keys.gave_caught_up_key(); });
    netplay::name_keys named(recorder, shown.messages());
    network.use_keys(named);
    network.on_look([&shown] { return shown.look(); });
    pc::run(network, [] { GameMain(); });
    // The room ended by itself (not by a close here): the window says why and waits.
    const bool room_ended = keys.ended();
    room.leave();
    if (!recorder.keys().empty()) {
        record::match played;
        played.clock_value = room.clock_value();
        played.keys = recorder.keys();
        keep(played);
    }
    const std::string fault = keys.fault();
    if (!fault.empty()) {
        std::fprintf(stderr, "skyhurlers: %s\n", fault.c_str());
    }
    if (room_ended) {
        shown.look();
        std::vector<std::string> lines = shown.standing();
        // A room that ended while this side caught up has shown no picture yet.
        show_until_key(
            window, lines.empty() ? std::vector<std::string>{"the network game has ended"} : lines,
            !keys.catching_up());
    }
    return fault.empty() ? 0 : 1;
}
