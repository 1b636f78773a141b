// A session pumped by its caller: each key the game asks for, and each it
// types, first takes the socket's news, so what follows is as fresh as the
// page's events allow.
#include "page_room.h"

#include "net/codes.h"
#include "platform/web/page_socket.h"

namespace netplay {

int page_link::connect(const std::string &code) {
    return pc::web::open_page_socket(net::room_path(code));
}

void page_link::send(net::bytes message) {
    pc::web::send_on_page_socket(message.data(), message.size());
}

void page_link::close() { pc::web::close_page_socket(); }

page_room::page_room(net::role wanted, std::string code, std::uint8_t seats,
                     std::function<long()> now_ms)
    : now_ms_(std::move(now_ms)) {
    // The link is declared before the session in the class, so it exists before the session is
    // handed it and is destroyed after it.
    session_ = std::make_unique<client_session>(link_, wanted, std::move(code), net::random_token(),
                                                reconnect_policy{}, seats);
    session_->start();
}

void page_room::pump() {
    // Takes events until none is left, so one call may hand over several frames. The tick follows
    // even when there were none, since time alone can bring a reconnect due.
    for (;;) {
        pc::web::socket_event event = pc::web::next_socket_event();
        if (event.what == pc::web::socket_event::none) {
            break;
        }
        // Once set it stays set, whatever later connections do: refused() needs it to tell a host
        // that was reached from one that never was.
        reached_ = reached_ || event.was_open;
        if (event.what == pc::web::socket_event::frame) {
            session_->received(event.socket, event.bytes.data(), event.bytes.size(), now_ms_());
        } else {
            session_->lost(event.socket, event.reason, now_ms_());
        }
    }
    session_->tick(now_ms_());
}

bool page_room::wait_welcome(long limit_ms, std::string &why) {
    // The deadline is fixed once, so events do not stretch the wait: a limit of 5000 at clock 1000
    // ends at 6000, and an event at 4000 leaves 2000.
    const long until = now_ms_() + limit_ms;
    for (;;) {
        pump();
        // Asked before finished(), so a session that was welcomed and has ended since still counts
        // as joined.
        if (session_->first_welcome()) {
            return true;
        }
        if (session_->finished()) {
            why = session_->fault();
            return false;
        }
        const long left = until - now_ms_();
        if (left <= 0) {
            why = "the server did not answer in time";
            return false;
        }
        pc::web::await_socket_event(static_cast<double>(left));
    }
}

std::string page_room::join_code() const {
    return session_->first_welcome() ? session_->first_welcome()->join_code : std::string();
}

std::string page_room::watch_code() const {
    return session_->first_welcome() ? session_->first_welcome()->watch_code : std::string();
}

void page_room::leave() {
    pump();
    session_->leave();
}

std::uint32_t page_room::clock_value() const {
    return session_->first_welcome() ? session_->first_welcome()->clock_value : 0;
}

std::optional<net::sequenced_key> page_room::poll() {
    pump();
    return session_->next_key();
}

// Does not pump, so it answers as of the last call that did; the key source polls first.
bool page_room::ended() const { return session_->ended(); }

void page_room::type(int code) {
    pump();
    session_->type(code);
}

void page_room::key_wait(std::uint64_t digest) { session_->key_wait(digest); }

room_status page_room::status() const { return session_->status(); }

} // namespace netplay
