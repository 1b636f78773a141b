// Joining, typing and leaving: the room's welcome first (its clock value is
// the game's time), then the game on the headless back end with the network
// key source and the catching-up back end every client shares, then goodbye.
// Snapshots start once the log is caught up with.
#include "headless_network.h"
#include "computer/typist.h"

#include "game/main.h"
#include "netplay/network_backend.h"
#include "netplay/network_options.h"
#include "platform/headless/backend.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "record/recorder.h"

#include <cstdio>

namespace {
constexpr auto WELCOME_TIME = std::chrono::seconds(10);
constexpr auto IDLE_LIMIT = std::chrono::seconds(60);
} // namespace

std::string play_in_room(const netplay::network_options &network, const std::string &script,
                         const computer::seats &seats, harness::snapshot_series *snaps,
                         record::match *played) {
    netplay::room_address address = *network.room;
    address.seats = netplay::seats_to_ask(network, address.wanted, seats.plays[0], seats.plays[1]);
    if (address.wanted == net::role::create && !network.shared && !network.seats) {
        // A maker with no script only watches as a player; one typing the
        // whole script is both players at one keyboard.
        address.seats = script.empty() ? 0 : net::BOTH_SEATS;
    }
    const std::unique_ptr<netplay::room_client> joined = netplay::join_over_socket(address);
    netplay::room_client &room = *joined;
    std::string why;
    if (!room.wait_welcome(WELCOME_TIME, why)) {
        return why;
    }
    if (network.room->wanted == net::role::create) {
        std::printf("room %s %s %u\n", room.join_code().c_str(), room.watch_code().c_str(),
                    static_cast<unsigned>(room.clock_value()));
        std::fflush(stdout);
    }
    netplay::shared_script_keys shared(script, network.turn, network.of, room);
    netplay::each_wait_keys pressing(script, room);
    pc::key_source &typing = network.each_wait ? static_cast<pc::key_source &>(pressing) : shared;
    netplay::source_limits limits;
    limits.stop_after = network.stop_after;
    if (!limits.stop_after && !script.empty()) {
        limits.stop_after = script.size();
    }
    limits.idle_limit = IDLE_LIMIT;
    std::optional<computer::typist> computer;
    if (seats.any()) {
        computer.emplace(typing, seats, static_cast<long>(room.clock_value()));
    }
    netplay::network_source keys(room, computer ? static_cast<pc::key_source &>(*computer) : typing,
                                 limits);
    record::recorder recorder(keys, [&keys] { return keys.gave_caught_up_key(); });
    pc::headless::backend headless(recorder, static_cast<long>(room.clock_value()));
    netplay::network_backend catching_up(headless, room, keys);
    catching_up.use_keys(recorder);
    std::string snapshot_fault;
    if (snaps != nullptr) {
        headless.on_key_wait([&] {
            if (!keys.catching_up() && snapshot_fault.empty() && !snaps->take(snapshot_fault)) {
                throw pc::quit{};
            }
        });
    }
    pc::run(catching_up, [] { GameMain(); });
    room.leave();
    if (played != nullptr) {
        played->clock_value = room.clock_value();
        played->keys = recorder.keys();
    }
    if (!snapshot_fault.empty()) {
        return "cannot write snapshot: " + snapshot_fault;
    }
    return keys.fault();
}
