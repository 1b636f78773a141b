// One line a counter; a refusal's reason and an HTTP status as a label.
#include "server_counters.h"

namespace net {

namespace {

// Builds the metrics page in one pass: text() takes two open counts from its caller, live totals
// and refusals from the sequencer and the rest from its own fields, and line() appends each as one
// line. This table turns a refusal's numeric reason into its label, so its order must follow the
// reasons' numbers; index 0 has no name and is not printed.
const char *const FAULT_NAMES[] = {
    "",         "version_mismatch", "wrong_code",   "room_full", "server_full",
    "desync",   "too_large",        "flood",        "malformed", "timeout",
    "log_full", "not_a_player",     "wrong_server", "host_left"};
// A reason added without a name stops the build here, but names in the wrong order would pass.
static_assert(sizeof FAULT_NAMES / sizeof FAULT_NAMES[0] == LAST_FAULT + 1, "a name a reason");

void line(std::string &out, const std::string &name, std::uint64_t value) {
    out += "skyhurlers_" + name + " " + std::to_string(value) + "\n";
}

} // namespace

std::string server_counters::text(std::size_t open, std::size_t sockets,
                                  const sequencer &rooms) const {
    std::string out;
    line(out, "connections_open", open);
    line(out, "sockets_open", sockets);
    line(out, "rooms", rooms.room_count());
    line(out, "clients", rooms.client_count());
    line(out, "send_queue_bytes", queued_bytes);
    line(out, "send_queue_bytes_most", queued_bytes_most);
    line(out, "connections_turned_away_total", connections_turned_away);
    line(out, "slow_readers_dropped_total", slow_readers_dropped);
    line(out, "idle_closed_total", idle_closed);
    line(out, "accept_failures_total", accept_failures);
    // A status shows up only once it has been counted, whereas each refusal reason below has a
    // line even at zero.
    for (const auto &[status, count] : responses) {
        line(out, "http_responses_total{status=\"" + std::to_string(status) + "\"}", count);
    }
    const sequencer_counters &seen = rooms.counters();
    for (std::size_t reason = 1; reason <= LAST_FAULT; ++reason) {
        line(out, std::string("refused_total{reason=\"") + FAULT_NAMES[reason] + "\"}",
             seen.refused[reason]);
    }
    line(out, "rooms_made_total", seen.rooms_made);
    line(out, "rooms_ended_total", seen.rooms_ended);
    line(out, "keys_total", seen.keys);
    line(out, "watcher_digests_total", seen.watcher_digests);
    return out;
}

} // namespace net
