// Each key wait: report the digest, type this side's key if it is its turn,
// then take the next key of the log, waiting a bounded time for it.
#include "network_backend.h"

#include "netplay/machine_digest.h"
#include "platform/pc.h"

namespace netplay {

network_backend::network_backend(network_keys &keys, typing_share share,
                                 std::chrono::milliseconds idle_limit)
    : keys_(keys), share_(std::move(share)), idle_limit_(idle_limit),
      clock_value_(static_cast<long>(keys.clock_value())) {
    if (!share_.stop_after && !share_.script.empty()) {
        share_.stop_after = share_.script.size();
    }
}

int network_backend::next_key() {
    const std::size_t position = keys_.taken();
    keys_.key_wait(machine_digest());
    if (live_wait_ && position >= keys_.catch_up_length()) {
        live_wait_();
    }
    if (share_.stop_after && position >= *share_.stop_after) {
        throw pc::quit{};
    }
    const long at = static_cast<long>(position);
    if (at > typed_at_ && position < share_.script.size() &&
        static_cast<int>(position % static_cast<std::size_t>(share_.of)) == share_.turn) {
        keys_.type(static_cast<unsigned char>(share_.script[position]));
        typed_at_ = at;
    }
    const auto started = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - started < idle_limit_) {
        if (const std::optional<int> key = keys_.wait_key(std::chrono::milliseconds(100))) {
            return *key;
        }
        if (keys_.ended()) {
            fault_ = keys_.fault();
            throw pc::quit{};
        }
    }
    fault_ = "no key came from the room for " + std::to_string(idle_limit_.count() / 1000) + " s";
    throw pc::quit{};
}

void network_backend::wait(int milliseconds) {
    if (milliseconds > 0) {
        elapsed_ms_ += milliseconds;
    }
}

} // namespace netplay
