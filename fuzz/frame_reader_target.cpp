// The libFuzzer entry for the server's WebSocket frame reader: the input's
// first byte picks how the rest is cut into the pieces a socket might hand
// over, and the rest is what a client sent. Read whole or in pieces, the same
// bytes must give the same events; no message passes the cap, no control
// frame is larger than the protocol allows, and nothing is read after a refusal.
#include "net/websocket/frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::size_t MESSAGE_CAP = 64;
constexpr std::size_t CONTROL_CAP = 125;

void fault(const char *what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Every event of `data`, the reader fed at most `piece` new bytes at a time
// on top of what it left unread, as a socket's reads would give them.
std::vector<net::frame_event> events_of(const std::uint8_t *data, std::size_t size,
                                        std::size_t piece) {
    net::frame_reader reader(MESSAGE_CAP);
    std::vector<net::frame_event> events;
    std::vector<std::uint8_t> pending;
    std::size_t given = 0;
    while (given < size) {
        const std::size_t more = std::min(piece, size - given);
        pending.insert(pending.end(), data + given, data + given + more);
        given += more;
        for (;;) {
            net::frame_event event;
            const std::size_t used = reader.next(pending.data(), pending.size(), event);
            if (used > pending.size()) {
                fault("the reader used more bytes than it was given");
            }
            if (used == 0 && event.what != net::frame_event::kind::refused) {
                break;
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
            if (event.what != net::frame_event::kind::none) {
                events.push_back(event);
            }
            if (event.what == net::frame_event::kind::refused) {
                return events; // the connection closes: nothing more is read
            }
        }
    }
    return events;
}

void check(const net::frame_event &event) {
    using kind = net::frame_event::kind;
    if ((event.what == kind::binary || event.what == kind::text) &&
        event.payload.size() > MESSAGE_CAP) {
        fault("a message larger than the cap was let through");
    }
    if ((event.what == kind::ping || event.what == kind::pong || event.what == kind::close) &&
        event.payload.size() > CONTROL_CAP) {
        fault("a control frame larger than the protocol allows was let through");
    }
    if (event.what == kind::refused && event.close_code != net::CLOSE_PROTOCOL_ERROR &&
        event.close_code != net::CLOSE_TOO_BIG) {
        fault("a refusal with a close code the server never sends");
    }
}

bool same(const net::frame_event &a, const net::frame_event &b) {
    return a.what == b.what && a.payload == b.payload && a.close_code == b.close_code;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 16;
    const std::vector<net::frame_event> whole = events_of(data + 1, size - 1, size);
    const std::vector<net::frame_event> cut = events_of(data + 1, size - 1, piece);
    for (const net::frame_event &event : whole) {
        check(event);
    }
    if (whole.size() != cut.size() || !std::equal(whole.begin(), whole.end(), cut.begin(), same)) {
        fault("the same bytes in other pieces gave other events");
    }
    return 0;
}
