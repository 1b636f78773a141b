// The libFuzzer entry for the network messages: every input is decoded as a
// client's and as the sequencer's message. A decoder must never crash, and a
// message it accepts must encode back to exactly the bytes it came from, so
// no two inputs read as the same message and no field is silently trimmed.
#include "net/protocol.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool foreign_hello(const net::client_message &message) {
    const auto *hello = std::get_if<net::hello>(&message);
    return hello != nullptr && hello->protocol != net::PROTOCOL_VERSION;
}
bool foreign_hello(const net::server_message &) { return false; }

template <typename Message>
void check_exact(const std::optional<Message> &decoded, const std::uint8_t *data,
                 std::size_t size) {
    if (!decoded) {
        return;
    }
    net::bytes again = net::encode(*decoded);
    if (foreign_hello(*decoded)) {
        // Another version's hello is read only as far as its versions (its
        // type and two 16-bit numbers), so the sequencer can say which side
        // is older: those bytes must come back, the rest is not read.
        constexpr std::size_t versions_end = 5;
        again.resize(versions_end);
        size = versions_end;
    }
    if (again != net::bytes(data, data + size)) {
        std::fprintf(stderr, "an accepted message of %zu bytes encodes to %zu other bytes\n", size,
                     again.size());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string why;
    check_exact(net::decode_client(data, size, why), data, size);
    check_exact(net::decode_server(data, size, why), data, size);
    return 0;
}
