// Local keys out, room keys in; the stream ends when the room's has ended and
// every key is taken, at the key asked to stop at, or after too long a silence.
#include "network_source.h"

#include "platform/machine_state.h"
#include "platform/prompt.h"

#include <algorithm>

namespace netplay {

network_source::network_source(room &room, pc::key_source &local, source_limits limits)
    : room_(room), local_(local), limits_(limits), catching_up_(room.catch_up_length() > 0) {}

std::optional<int> network_source::poll(long now_ms) {
    if (limits_.stop_after && room_.taken() >= *limits_.stop_after) {
        return std::nullopt; // nothing typed at the key it stops at
    }
    const auto now = std::chrono::steady_clock::now();
    // A dropped key moves the log on while the game still waits: this side's
    // source is asked again at once, for it may type at the new position
    // (no wake would come for it).
    while (!(limits_.stop_after && room_.taken() >= *limits_.stop_after)) {
        while (const std::optional<int> typed = local_.poll(now_ms)) {
            room_.type(*typed);
        }
        const std::optional<net::sequenced_key> key = room_.poll();
        if (!key) {
            break;
        }
        last_key_ = now;
        if (seats_.takes(pc::prompt_now(), key->seats, key->code)) {
            gave_caught_up_key_ = key->position < room_.catch_up_length();
            return key->code;
        }
    }
    if (limits_.idle_limit && now - last_key_ > *limits_.idle_limit) {
        idle_too_long_ = true;
    }
    return std::nullopt;
}

bool network_source::ended() const {
    return idle_too_long_ || room_.ended() ||
           (limits_.stop_after && room_.taken() >= *limits_.stop_after);
}

long network_source::next_due_ms() const {
    const long local = local_.next_due_ms();
    const long session = room_.due_ms();
    return local < 0 ? session : session < 0 ? local : std::min(local, session);
}

void network_source::key_wait_reached() {
    if (catching_up_ && room_.taken() >= room_.catch_up_length()) {
        catching_up_ = false;
    }
}

void network_source::key_wait_begins(long now_ms) {
    key_wait_reached();
    if (!catching_up()) {
        room_.key_wait(pc::machine_digest());
    }
    local_.key_wait_begins(now_ms);
    last_key_ = std::chrono::steady_clock::now();
}

void network_source::set_waker(std::function<void()> wake) {
    local_.set_waker(wake);
    room_.set_waker(std::move(wake));
}

std::string network_source::fault() const {
    if (idle_too_long_) {
        return "no key came from the room for " +
               std::to_string(limits_.idle_limit->count() / 1000) + " s";
    }
    return room_.fault();
}

// A key the room has logged already (a late joiner catching up) is never typed again.
std::optional<int> shared_script_keys::poll(long) {
    const std::size_t position = room_.taken();
    const long at = static_cast<long>(position);
    if (at <= typed_at_ || position >= script_.size() || position < room_.logged() ||
        static_cast<int>(position % static_cast<std::size_t>(of_)) != turn_) {
        return std::nullopt;
    }
    typed_at_ = at;
    return static_cast<unsigned char>(script_[position]);
}

void each_wait_keys::key_wait_begins(long) { due_ = next_ < script_.size(); }

// A wait the game catches up through was pressed at by those who were there;
// the one it is at when it goes live gets this side's press too.
std::optional<int> each_wait_keys::poll(long) {
    if (!due_ || room_.taken() < room_.catch_up_length()) {
        return std::nullopt;
    }
    due_ = false;
    return static_cast<unsigned char>(script_[next_++]);
}

} // namespace netplay
