// The session's rules: a reconnect's log must go on from the one this side
// has, the room says how many of this side's keys it holds and gets the rest
// again, a digest goes out once per key position, and a lost connection is
// made again after a growing pause, a bounded number of times.
#include "client_session.h"

#include "net/room.h"

#include <algorithm>

namespace netplay {

// Keeps one side's copy of a room's key log in step across broken connections. start() says hello,
// received() takes the welcome and then the keys into `log_`, and next_key() hands them to the
// game; type() only records and sends, so a typed key is played when it returns in the log.
// `typed_` is never trimmed, which lets a later welcome resend from any point. After a loss,
// lost() sets a time and tick() says hello again, until finish() or leave() ends the session.
client_session::client_session(link &to_room, net::role wanted, std::string code,
                               std::uint64_t token, reconnect_policy policy, std::uint8_t seats)
    : link_(to_room), wanted_(wanted), code_(std::move(code)), token_(token), policy_(policy),
      seats_(seats) {}

void client_session::start() { hello(wanted_, code_, seats_); }

// received() and lost() ignore every connection number but the one stored here. `ready_` stays
// false until the welcome, so keys typed meanwhile wait in `typed_`.
void client_session::hello(net::role wanted, const std::string &code, std::uint8_t seats) {
    connection_ = link_.connect(code);
    ready_ = false;
    link_.send(net::encode(net::client_message(
        net::hello{net::PROTOCOL_VERSION, net::GAME_VERSION, wanted, code, token_, seats})));
}

void client_session::received(int connection, const std::uint8_t *data, std::size_t size,
                              long now_ms) {
    if (connection != connection_ || finished_) {
        return;
    }
    std::string why;
    std::optional<net::server_message> message = net::decode_server(data, size, why);
    if (!message) {
        // Whichever report of this loss reaches lost() first sets `connection_` to -1, so a second
        // one is ignored.
        link_.close();
        lost(connection, "the server sent " + why, now_ms);
        return;
    }
    if (auto *greeting = std::get_if<net::welcome>(&*message)) {
        welcomed(std::move(*greeting));
    } else if (const auto *key = std::get_if<net::sequenced_key>(&*message)) {
        // With 5 keys held, position 5 is appended, 4 or less is a repeat and is dropped, and 6 or
        // more is a gap that ends the session.
        if (key->position == log_.size()) {
            log_.push_back(key->code);
            log_seats_.push_back(key->seats);
        } else if (key->position > log_.size()) {
            finish("the server skipped keys: this network game ends");
        }
    } else if (const auto *count = std::get_if<net::status>(&*message)) {
        status_.players = count->players;
        status_.watchers = count->watchers;
        status_.seats = count->seats;
    } else if (const auto *agreed = std::get_if<net::agreed_digest>(&*message)) {
        if (!player()) {
            note_digest(agreed_digests_, agreed->position, agreed->hash);
        }
    } else if (const auto *refusal = std::get_if<net::error>(&*message)) {
        // Only noted here; lost() ends the session with this text when the connection closes,
        // instead of trying again.
        fault_ = refusal->text;
        refusal_ = refusal->reason;
    }
}

// Where both are known the watcher's copy is checked, and every older
// position is forgotten: positions only go forward.
void client_session::note_digest(std::map<std::uint32_t, std::uint64_t> &into,
                                 std::uint32_t position, std::uint64_t hash) {
    into[position] = hash;
    while (into.size() > net::DIGEST_WINDOW) {
        into.erase(into.begin());
    }
    const auto own = own_digests_.find(position);
    const auto agreed = agreed_digests_.find(position);
    if (own == own_digests_.end() || agreed == agreed_digests_.end()) {
        return;
    }
    const bool same = own->second == agreed->second;
    own_digests_.erase(own_digests_.begin(), std::next(own));
    agreed_digests_.erase(agreed_digests_.begin(), std::next(agreed));
    if (!same) {
        log_.resize(taken_); // it stops here, not after the keys that came already
        log_seats_.resize(taken_);
        link_.close();
        finish("this watcher's game went out of step with the players' at key " +
               std::to_string(position) + ": it stops here, the players go on");
    }
}

void client_session::welcomed(net::welcome message) {
    // The new log may be longer but must start with all that this side holds, keys and seats
    // alike, because the game may have played those already.
    const bool extends =
        message.log.size() >= log_.size() &&
        std::equal(log_.begin(), log_.end(), message.log.begin()) &&
        std::equal(log_seats_.begin(), log_seats_.end(), message.log_seats.begin());
    const bool same_seats = !first_welcome_ || message.seats == first_welcome_->seats;
    if (!extends || !same_seats || message.your_keys > typed_.size()) {
        finish("the room's log changed while this side was away: this network game ends");
        return;
    }
    const std::size_t room_has = message.your_keys;
    log_.swap(message.log);
    log_seats_.swap(message.log_seats);
    status_.connected = true;
    ready_ = true;
    attempts_ = 0;
    if (!first_welcome_) {
        // After the swap `message.log` holds the old log, so the full one is copied back; its
        // length is what catch_up_length() reports.
        message.log = log_; // what this side must catch up with
        message.log_seats = log_seats_;
        first_welcome_ = std::move(message);
    }
    // If 5 keys were typed and the room has 3, typed_[3] and typed_[4] go out again, in order.
    for (std::size_t at = room_has; at < typed_.size(); ++at) {
        link_.send(net::encode(net::client_message(net::typed_key{typed_[at]})));
    }
}

void client_session::lost(int connection, const std::string &reason, long now_ms) {
    if (connection != connection_ || finished_) {
        return;
    }
    connection_ = -1;
    ready_ = false;
    status_.connected = false;
    // Leaving is checked first, so a goodbye ends with no retry and no new fault. Before a first
    // welcome there are no codes to return with, so that loss is final.
    if (leaving_) {
        finished_ = true;
    } else if (!fault_.empty()) {
        finish(fault_);
    } else if (!first_welcome_) {
        finish(reason.empty() ? "the server closed the connection" : reason);
    } else if (attempts_ >= policy_.retries) {
        finish("lost the connection to the server and could not get it back");
    } else {
        // With the default policy the pauses are 250, 500, 1000 and then 2000 ms; a seventh loss
        // with no welcome in between ends the session, as welcomed() sets the count back to 0.
        const long pause = std::min(policy_.first_pause_ms << attempts_, policy_.longest_pause_ms);
        ++attempts_;
        reconnect_at_ms_ = now_ms + pause;
    }
}

void client_session::tick(long now_ms) {
    if (reconnect_at_ms_ < 0 || now_ms < reconnect_at_ms_ || finished_) {
        return;
    }
    // Cleared so that the next tick does not connect again. The codes and seats come from the
    // first welcome, since `code_` is empty for the side that created the room.
    reconnect_at_ms_ = -1;
    const bool as_player = player();
    hello(as_player ? net::role::join : net::role::watch,
          as_player ? first_welcome_->join_code : first_welcome_->watch_code,
          first_welcome_->seats);
}

// The log is left as it is, so keys that have come can still be taken, and ended() turns true only
// after the last.
void client_session::finish(const std::string &reason) {
    finished_ = true;
    fault_ = reason;
    status_.connected = false;
    reconnect_at_ms_ = -1;
}

std::optional<net::sequenced_key> client_session::next_key() {
    if (taken_ < log_.size()) {
        const net::sequenced_key key{static_cast<std::uint32_t>(taken_), log_[taken_],
                                     log_seats_[taken_]};
        ++taken_;
        return key;
    }
    return std::nullopt;
}

void client_session::type(int code) {
    if (finished_ || leaving_ || (first_welcome_ && !player()) || typed_.size() >= net::LOG_CAP) {
        return;
    }
    const auto key = static_cast<std::uint8_t>(code & 0xFF);
    typed_.push_back(key);
    if (ready_) {
        link_.send(net::encode(net::client_message(net::typed_key{key})));
    }
}

void client_session::key_wait(std::uint64_t digest) {
    if (static_cast<long>(taken_) <= last_digest_ || finished_ || !first_welcome_) {
        return;
    }
    if (!player()) {
        last_digest_ = static_cast<long>(taken_);
        note_digest(own_digests_, static_cast<std::uint32_t>(taken_), digest);
        return;
    }
    if (!ready_) {
        // `last_digest_` stays as it was, so a call after the reconnect can still send this
        // position's digest.
        return;
    }
    last_digest_ = static_cast<long>(taken_);
    link_.send(
        net::encode(net::client_message(net::digest{static_cast<std::uint32_t>(taken_), digest})));
}

void client_session::leave() {
    if (leaving_ || finished_) {
        return;
    }
    // Set before the close, so that lost() takes it as a clean end; with no connection there is no
    // loss to wait for, and the session ends at once.
    leaving_ = true;
    if (connection_ >= 0) {
        link_.send(net::encode(net::client_message(net::bye{})));
        link_.close();
    } else {
        finished_ = true;
        reconnect_at_ms_ = -1;
    }
}

} // namespace netplay
