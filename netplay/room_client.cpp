// The session's thread sleeps until news comes or a reconnect is due; the
// link's threads only fill the inbox, so none of them ever waits for the
// session, and a link may end a connection's thread while the session is held.
#include "room_client.h"

#include "net/codes.h"

namespace netplay {

namespace {
// The longest the session's thread sleeps with nothing due, so a stop is seen.
constexpr auto LONGEST_SLEEP = std::chrono::milliseconds(200);
} // namespace

// The link gets *this before the members declared after link_ are built, the inbox among them, so
// make_link must not report from within its own call.
room_client::room_client(net::role wanted, std::string code, const link_maker &make_link,
                         reconnect_policy policy, std::uint8_t seats)
    : link_(make_link(*this)) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        session_ = std::make_unique<client_session>(*link_, wanted, std::move(code),
                                                    net::random_token(), policy, seats);
        session_->start();
    }
    // Started last, because run() uses session_ without a check. Reports that came since start()
    // wait in the inbox, and the first wait returns at once for them.
    thread_ = std::thread([this] { run(); });
}

room_client::~room_client() {
    {
        // Set under the inbox's lock, so the notify cannot fall between run()'s look at stopping_
        // and its going to sleep.
        std::lock_guard<std::mutex> hold(inbox_mutex_);
        stopping_ = true;
    }
    inbox_changed_.notify_all();
    thread_.join();
    // Done by hand because link_ is declared before the inbox and would otherwise be destroyed
    // after it.
    link_.reset(); // its threads may still report, into the inbox
}

void room_client::arrived(int connection, net::bytes message) {
    {
        std::lock_guard<std::mutex> hold(inbox_mutex_);
        inbox_.push_back({connection, false, std::move(message), {}});
    }
    inbox_changed_.notify_all();
}

// The link's report that a connection is over; the ended() without arguments is the game's
// question about the session.
void room_client::ended(int connection, std::string reason) {
    {
        std::lock_guard<std::mutex> hold(inbox_mutex_);
        inbox_.push_back({connection, true, {}, std::move(reason)});
    }
    inbox_changed_.notify_all();
}

// Counts from this object's construction. The session's due times are on this clock, so they
// compare only with this one.
long room_client::now_ms() const {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started_)
                                 .count());
}

void room_client::run() {
    for (;;) {
        std::deque<report> taken;
        {
            std::unique_lock<std::mutex> hold(inbox_mutex_);
            const long due = due_ms_.load();
            // With the clock at 5000, a due time of 5150 sleeps 150 ms, one of 6000 the full 200,
            // and one already past 0, as the difference is clamped.
            const auto sleep =
                due < 0
                    ? LONGEST_SLEEP
                    : std::min<std::chrono::milliseconds>(
                          LONGEST_SLEEP, std::chrono::milliseconds(std::max(0L, due - now_ms())));
            inbox_changed_.wait_for(hold, sleep, [this] { return stopping_ || !inbox_.empty(); });
            // Looked at before the inbox is taken, so reports still queued at a stop are dropped.
            if (stopping_) {
                return;
            }
            // The swap empties the inbox in one step, and its lock is released before the
            // session's is taken.
            taken.swap(inbox_);
        }
        {
            std::lock_guard<std::mutex> hold(mutex_);
            // In the order reported, so a frame queued before its connection's end reaches the
            // session before the loss does.
            for (const report &each : taken) {
                if (each.ended) {
                    session_->lost(each.connection, each.reason, now_ms());
                } else {
                    session_->received(each.connection, each.message.data(), each.message.size(),
                                       now_ms());
                }
            }
            session_->tick(now_ms());
            // Read after the tick and under the same lock, so the next sleep is measured by what
            // these reports and the tick left due.
            due_ms_ = session_->due_ms();
        }
        // The session's lock is free by now, so whoever is woken can ask the room at once. A pass
        // that only timed out wakes no one.
        if (!taken.empty()) {
            changed_.notify_all();
            wake();
        }
    }
}

// The waker may call the room's other methods, but not set_waker: that wants the lock held here,
// which is not recursive.
void room_client::wake() {
    std::lock_guard<std::mutex> hold(waker_mutex_);
    if (wake_) {
        wake_();
    }
}

bool room_client::wait_welcome(std::chrono::milliseconds limit, std::string &why) {
    std::unique_lock<std::mutex> hold(mutex_);
    // The wait gives up the session's lock while it sleeps; otherwise run() could never hand the
    // welcome over.
    const bool news = changed_.wait_for(
        hold, limit, [this] { return session_->first_welcome() || session_->finished(); });
    if (session_->first_welcome()) {
        return true;
    }
    // With no welcome, news can only mean that the session finished, so the reason is its own;
    // false means that the limit ran out.
    why = news ? session_->fault() : "the server did not answer in time";
    return false;
}

std::uint32_t room_client::clock_value() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->first_welcome() ? session_->first_welcome()->clock_value : 0;
}

std::string room_client::join_code() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->first_welcome() ? session_->first_welcome()->join_code : std::string();
}

std::string room_client::watch_code() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->first_welcome() ? session_->first_welcome()->watch_code : std::string();
}

bool room_client::player() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->player();
}

std::uint8_t room_client::seats() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->seats();
}

// Never waits for the network: it gives only what run() has already handed to the session.
std::optional<net::sequenced_key> room_client::poll() {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->next_key();
}

bool room_client::ended() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->ended();
}

std::string room_client::fault() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->fault();
}

void room_client::type(int code) {
    std::lock_guard<std::mutex> hold(mutex_);
    session_->type(code);
}

void room_client::key_wait(std::uint64_t digest) {
    std::lock_guard<std::mutex> hold(mutex_);
    session_->key_wait(digest);
}

std::size_t room_client::taken() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->taken();
}

std::size_t room_client::logged() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->logged();
}

std::size_t room_client::catch_up_length() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->catch_up_length();
}

room_status room_client::status() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return session_->status();
}

// One lock spans all of view_of's reads, so the fields belong to the same moment.
room_view room_client::view() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return view_of(*session_, now_ms());
}

// Waits for a waker call under way, so once this returns the old waker is not called again. An
// empty function turns waking off.
void room_client::set_waker(std::function<void()> wake) {
    std::lock_guard<std::mutex> hold(waker_mutex_);
    wake_ = std::move(wake);
}

// Only the session is told; the thread runs on until the destructor stops it.
void room_client::leave() {
    std::lock_guard<std::mutex> hold(mutex_);
    session_->leave();
}

} // namespace netplay
