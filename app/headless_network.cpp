// Joining, typing and leaving: the room's welcome first (its clock value is
// the game's time), then the game on the network back end, then goodbye.
#include "headless_network.h"

#include "game/main.h"
#include "netplay/network_backend.h"
#include "platform/pc.h"
#include "platform/trace.h"

#include <cstdio>

namespace {
constexpr auto WELCOME_TIME = std::chrono::seconds(10);
}

std::string play_in_room(const netplay::network_options &network, const std::string &script,
                         pc::snapshot_series *snaps) {
    netplay::network_keys room(*network.room);
    std::string why;
    if (!room.wait_welcome(WELCOME_TIME, why)) {
        return why;
    }
    if (network.room->wanted == net::role::create) {
        std::printf("room %s %s %u\n", room.join_code().c_str(), room.watch_code().c_str(),
                    static_cast<unsigned>(room.clock_value()));
        std::fflush(stdout);
    }
    netplay::network_backend machine(room, {script, network.turn, network.of, network.stop_after});
    std::string snapshot_fault;
    if (snaps != nullptr) {
        machine.on_live_key_wait([&] {
            if (snapshot_fault.empty() && !snaps->take(snapshot_fault)) {
                throw pc::quit{};
            }
        });
    }
    pc::use_backend(&machine);
    pc::reset_machine();
    bool returned = true;
    try {
        GameMain();
    } catch (const pc::quit &) {
        returned = false;
    }
    if (pc::tracing()) {
        pc::trace_line("end").word(returned ? "return" : "keys");
        pc::trace_flush();
    }
    machine.tone(0);
    pc::use_backend(nullptr);
    room.leave();
    if (!snapshot_fault.empty()) {
        return "cannot write snapshot: " + snapshot_fault;
    }
    return machine.fault();
}
