// The server's counters: every refusal, drop and queue length since the
// start, written as a plain-text page of "name value" lines (the form
// Prometheus reads) for --metrics.
#pragma once

#include "net/sequencer.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace net {

struct server_counters {
    std::map<int, std::uint64_t> responses;    // by HTTP status (101 an upgrade)
    std::uint64_t connections_turned_away = 0; // by a connection or request cap
    std::uint64_t slow_readers_dropped = 0;
    std::uint64_t idle_closed = 0;     // sockets that sent nothing, not even a pong
    std::uint64_t accept_failures = 0; // out of files or memory
    std::uint64_t queued_bytes = 0;    // waiting to be sent, now
    std::uint64_t queued_bytes_most = 0;

    void queued(std::size_t size) {
        queued_bytes += size;
        queued_bytes_most = std::max(queued_bytes_most, queued_bytes);
    }
    void sent(std::size_t size) { queued_bytes -= size; }

    std::string text(std::size_t open, std::size_t sockets, const sequencer &rooms) const;
};

} // namespace net
