// The key stream's state under one lock: the connection's thread adds keys
// and news, the game's thread takes keys, and a supervising thread remakes a
// lost connection after a growing pause, a bounded number of times.
#include "network_keys.h"

#include "net/codes.h"
#include "net/websocket/client.h"

#include <algorithm>
#include <cstdlib>

namespace netplay {

namespace {
// Keeps one client's copy of a room's key log and how far the game has taken it. A typed key goes
// to the room and enters the log only when it comes back sequenced, so the game plays the room's
// order. The connection's handlers call arrived() and lost(), which change the shared state under
// the mutex and then notify the waiting threads. The first welcome is kept, and its role and codes
// serve each reconnect. A generation number tells news of the current link from news of a replaced
// one.
constexpr auto FIRST_PAUSE = std::chrono::milliseconds(250);
constexpr auto LONGEST_PAUSE = std::chrono::milliseconds(2000);
} // namespace

bool parse_host(const std::string &text, std::string &host, unsigned short &port,
                std::string &why) {
    std::string port_text;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            why = "'" + text + "' opens a [ without closing it";
            return false;
        }
        host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') {
                why = "'" + text + "': a port follows ] after a colon";
                return false;
            }
            port_text = text.substr(close + 2);
        }
    } else {
        // Without brackets the first colon ends the host, so an IPv6 address needs them: fe80::1
        // splits into fe80 and the port text :1, which the digit check refuses.
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        if (colon != std::string::npos) {
            port_text = text.substr(colon + 1);
        }
    }
    const bool host_ok =
        !host.empty() && host.size() <= 253 && host.find_first_of(" /\\@?#") == std::string::npos;
    if (!host_ok) {
        why = "'" + text + "' is not HOST or HOST:PORT";
        return false;
    }
    if (text.find(':') != std::string::npos && text.front() != '[' && port_text.empty()) {
        why = "'" + text + "' has a colon but no port";
        return false;
    }
    // With no port in the text, `port` keeps the value the caller put there.
    if (!port_text.empty()) {
        // Five digits at most keep strtol within range; anything else becomes 0, which the range
        // check below refuses.
        const bool digits =
            port_text.size() <= 5 && port_text.find_first_not_of("0123456789") == std::string::npos;
        const long value = digits ? std::strtol(port_text.c_str(), nullptr, 10) : 0;
        if (value < 1 || value > 65535) {
            why = "the port in '" + text + "' is not a number from 1 to 65535";
            return false;
        }
        port = static_cast<unsigned short>(value);
    }
    return true;
}

network_keys::network_keys(room_address address, int retries)
    : address_(std::move(address)), retries_(retries), token_(net::random_token()) {
    // Held across connect() so that a handler running at once waits until link_ and the generation
    // are set.
    std::lock_guard<std::mutex> hold(mutex_);
    connect(address_.wanted, address_.code);
    supervisor_ = std::thread([this] { supervise(); });
}

network_keys::~network_keys() {
    std::unique_ptr<net::connection> link;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_supervisor_ = true;
        link = std::move(link_);
        // News still on its way from the old link no longer matches and is dropped.
        ++generation_;
    }
    changed_.notify_all();
    supervisor_.join();
    // Destroyed outside the lock, because a handler still running may be waiting for the mutex.
    link.reset();
}

// Called with the lock held and link_ empty. The token is the same in every hello; link_ready_
// stays false until this link's own welcome, and keys typed meanwhile are only stored.
void network_keys::connect(net::role wanted, const std::string &code) {
    const int generation = ++generation_;
    net::connection_handlers handlers;
    handlers.message = [this, generation](net::server_message message) {
        arrived(generation, std::move(message));
    };
    handlers.ended = [this, generation](const std::string &reason) { lost(generation, reason); };
    link_ = std::make_unique<net::connection>(address_.host, address_.port, std::move(handlers));
    link_ready_ = false;
    link_->send(net::hello{net::PROTOCOL_VERSION, net::GAME_VERSION, wanted, code, token_});
}

void network_keys::arrived(int generation, net::server_message message) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (generation != generation_) {
            return;
        }
        if (auto *greeting = std::get_if<net::welcome>(&message)) {
            welcomed(std::move(*greeting));
        } else if (const auto *key = std::get_if<net::sequenced_key>(&message)) {
            // With 5 keys in the log, position 5 is appended, position 4 is a repeat and ignored,
            // and position 6 would leave a gap, so the session ends.
            if (key->position == log_.size()) {
                log_.push_back(key->code);
            } else if (key->position > log_.size()) {
                finish("the server skipped keys: this network game ends");
            }
        } else if (const auto *count = std::get_if<net::status>(&message)) {
            status_.players = count->players;
            status_.watchers = count->watchers;
        } else if (const auto *refusal = std::get_if<net::error>(&message)) {
            // Only noted here; lost() ends the session with this text when the link closes.
            fault_ = refusal->text;
        }
    }
    changed_.notify_all();
    // After the lock is released, since wake() takes the same mutex, which is not recursive.
    wake();
}

// Under the lock. A reconnect's log must go on from the one this side has,
// and this side sends again what the room did not get of its keys.
void network_keys::welcomed(net::welcome message) {
    // The size test comes first because std::equal reads as many keys from the new log as the old
    // one has.
    const bool extends = message.log.size() >= log_.size() &&
                         std::equal(log_.begin(), log_.end(), message.log.begin());
    if (!extends || message.your_keys > typed_.size()) {
        finish("the room's log changed while this side was away: this network game ends");
        return;
    }
    const std::size_t room_has = message.your_keys;
    // The old log is a prefix of the new one, so taken_ still points at the same next key.
    log_.swap(message.log);
    status_.connected = true;
    link_ready_ = true;
    // A welcome restores the full number of retries, so the bound is on failures in a row.
    attempts_ = 0;
    if (!first_welcome_) {
        message.log = log_; // what this side must catch up with
        first_welcome_ = std::move(message);
    }
    // If 10 keys were typed and the room has 7, those at 7, 8 and 9 go out again. Keys typed
    // before the first welcome are sent here too.
    for (std::size_t at = room_has; at < typed_.size(); ++at) {
        link_->send(net::typed_key{typed_[at]});
    }
}

void network_keys::lost(int generation, const std::string &reason) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (generation != generation_ || finished_) {
            return;
        }
        status_.connected = false;
        // The order decides the outcome: a goodbye ends without a new fault, a refusal ends with
        // its text, a link that never got a welcome is not retried, and only the rest goes to the
        // supervisor.
        if (leaving_) {
            finished_ = true;
        } else if (!fault_.empty()) {
            finish(fault_);
        } else if (!first_welcome_) {
            finish(reason.empty() ? "the server closed the connection" : reason);
        } else {
            link_ready_ = false;
            link_lost_ = true;
        }
    }
    changed_.notify_all();
    wake();
}

// Needs the lock held, and the caller notifies afterwards. Keys already in the log stay there for
// the game to take.
void network_keys::finish(const std::string &reason) {
    finished_ = true;
    fault_ = reason;
    status_.connected = false;
}

void network_keys::supervise() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        changed_.wait(hold, [this] { return stop_supervisor_ || (link_lost_ && !finished_); });
        if (stop_supervisor_) {
            return;
        }
        link_lost_ = false;
        std::unique_ptr<net::connection> old = std::move(link_);
        ++generation_;
        // The old link's handlers may need the mutex while it is being destroyed, so the lock is
        // let go meanwhile.
        hold.unlock();
        old.reset();
        hold.lock();
        if (attempts_ >= retries_) {
            finish("lost the connection to the server and could not get it back");
            hold.unlock();
            changed_.notify_all();
            wake();
            hold.lock();
            continue;
        }
        // The pause doubles from 250 ms: 500, 1000, then 2000 for every later attempt. The default
        // 6 retries wait 7750 ms in all.
        const auto pause =
            std::min<std::chrono::milliseconds>(FIRST_PAUSE * (1 << attempts_), LONGEST_PAUSE);
        ++attempts_;
        if (changed_.wait_for(hold, pause, [this] { return stop_supervisor_; })) {
            return;
        }
        // first_welcome_ is set here, as lost() asks for a new link only after a welcome. A side
        // that created the room comes back with its join code, so no second room is made.
        const bool player = first_welcome_->granted == net::role::join;
        connect(player ? net::role::join : net::role::watch,
                player ? first_welcome_->join_code : first_welcome_->watch_code);
    }
}

void network_keys::wake() {
    std::function<void()> waker;
    {
        // Copied under the lock and called without it, so the waker may call this object's own
        // methods.
        std::lock_guard<std::mutex> hold(mutex_);
        waker = wake_;
    }
    if (waker) {
        waker();
    }
}

bool network_keys::wait_welcome(std::chrono::milliseconds limit, std::string &why) {
    std::unique_lock<std::mutex> hold(mutex_);
    const bool news =
        changed_.wait_for(hold, limit, [this] { return first_welcome_ || finished_; });
    if (first_welcome_) {
        return true;
    }
    why = news ? fault_ : "the server did not answer in time";
    return false;
}

std::uint32_t network_keys::clock_value() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return first_welcome_ ? first_welcome_->clock_value : 0;
}

std::string network_keys::join_code() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return first_welcome_ ? first_welcome_->join_code : std::string();
}

std::string network_keys::watch_code() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return first_welcome_ ? first_welcome_->watch_code : std::string();
}

bool network_keys::player() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return first_welcome_ && first_welcome_->granted == net::role::join;
}

std::optional<int> network_keys::poll() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (taken_ < log_.size()) {
        return log_[taken_++];
    }
    return std::nullopt;
}

// Nothing is returned both at the time limit and at the end; ended() tells them apart. Keys left
// in the log are still handed out after the session has finished.
std::optional<int> network_keys::wait_key(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait_for(hold, limit, [this] { return taken_ < log_.size() || finished_; });
    if (taken_ < log_.size()) {
        return log_[taken_++];
    }
    return std::nullopt;
}

bool network_keys::ended() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return finished_ && taken_ == log_.size();
}

std::string network_keys::fault() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return fault_;
}

void network_keys::type(int code) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Until the first welcome the granted role is unknown, so keys are accepted; after it only a
    // player's are.
    if (finished_ || leaving_ || (first_welcome_ && first_welcome_->granted != net::role::join)) {
        return;
    }
    const auto key = static_cast<std::uint8_t>(code & 0xFF);
    if (typed_.size() >= net::LOG_CAP) {
        return;
    }
    typed_.push_back(key);
    // A key typed while the link is not ready waits in typed_ for welcomed() to send it.
    if (link_ready_) {
        link_->send(net::typed_key{key});
    }
}

void network_keys::key_wait(std::uint64_t digest) {
    std::lock_guard<std::mutex> hold(mutex_);
    // One digest at most for each count of taken keys; starting from -1 lets the wait before key 0
    // report too. When the link is not ready the count is not marked, so a later wait at it can
    // still send.
    if (static_cast<long>(taken_) <= last_digest_ || !link_ready_ || finished_) {
        return;
    }
    last_digest_ = static_cast<long>(taken_);
    link_->send(net::digest{static_cast<std::uint32_t>(taken_), digest});
}

std::size_t network_keys::taken() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return taken_;
}

std::size_t network_keys::logged() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return log_.size();
}

std::size_t network_keys::catch_up_length() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return first_welcome_ ? first_welcome_->log.size() : 0;
}

room_status network_keys::status() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return status_;
}

void network_keys::set_waker(std::function<void()> wake) {
    std::lock_guard<std::mutex> hold(mutex_);
    wake_ = std::move(wake);
}

void network_keys::leave() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (leaving_ || finished_) {
        return;
    }
    // Makes lost() take the coming end as intended instead of asking for a reconnect.
    leaving_ = true;
    if (link_) {
        link_->send(net::bye{});
        link_->close();
    } else {
        finished_ = true;
    }
}

} // namespace netplay
