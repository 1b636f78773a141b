// The lines follow from the last view alone, but for what only history tells:
// whether the other seat was ever held (so "waiting for your friend" becomes
// "Bob left" once they came) and which seats just came (a notice).
#include "room_messages.h"

#include "platform/pc.h"

#include <algorithm>

namespace netplay {

namespace {

constexpr std::size_t NAME_LENGTH = 15; // the game's name prompt takes as many

// One line for a session that ended before its welcome.
std::vector<std::string> refused(const room_view &view) {
    std::string headline = "cannot join: ";
    if (!view.refusal) {
        headline += "cannot reach the server";
    } else {
        switch (*view.refusal) {
        case net::fault::wrong_code:
            return {"cannot join: no such room"};
        case net::fault::room_full:
            headline += "the room is full";
            break;
        case net::fault::server_full:
            headline += "the server is full";
            break;
        case net::fault::version_mismatch:
            headline += "version mismatch";
            break;
        case net::fault::wrong_server:
            headline += "that code belongs to another server";
            break;
        default:
            headline += "the server refused";
            break;
        }
    }
    if (view.fault.empty()) {
        return {headline};
    }
    return {headline, view.fault};
}

bool holds(std::uint8_t seats, int seat_index) { return (seats >> seat_index & 1) != 0; }

} // namespace

room_view view_of(const client_session &session, long now_ms) {
    room_view view;
    view.welcomed = session.first_welcome().has_value();
    view.own_seats = session.seats();
    view.status = session.status();
    const long due = session.due_ms();
    view.reconnect_in_ms = due < 0 ? -1 : std::max(0L, due - now_ms);
    view.finished = session.finished();
    view.refusal = session.refusal();
    view.fault = session.fault();
    return view;
}

void player_names::key_taken(const pc::waiting_prompt &prompt, int code) {
    if (prompt.kind != pc::prompt::name || (prompt.player != 0 && prompt.player != 1)) {
        return;
    }
    if (prompt.serial != typing_serial_) {
        typing_serial_ = prompt.serial;
        typing_.clear();
    }
    // As the game's editor: ENTER and BACKSPACE only after a letter, at most 15 letters.
    if (code == pc::KEY_ENTER) {
        if (!typing_.empty()) {
            names_[static_cast<std::size_t>(prompt.player)] = typing_;
            typing_.clear();
        }
    } else if (code == pc::KEY_BACKSPACE) {
        if (!typing_.empty()) {
            typing_.pop_back();
        }
    } else if (typing_.size() < NAME_LENGTH) {
        typing_.push_back(static_cast<char>(code & 0xFF));
    }
}

// Only what every screen can show: a byte from the network that is no
// printable ASCII becomes '?'.
std::string player_names::name(int player) const {
    const std::string &typed = names_[static_cast<std::size_t>(player == 1 ? 1 : 0)];
    if (typed.empty()) {
        return player == 1 ? "player 2" : "player 1";
    }
    std::string shown;
    for (const char letter : typed) {
        const auto code = static_cast<unsigned char>(letter);
        shown.push_back(code >= 32 && code <= 126 ? letter : '?');
    }
    return shown;
}

void room_messages::see(const room_view &now) {
    view_ = now;
    // The room counts this side too, so a status has come once anyone is counted.
    if (!now.status.connected || now.status.players + now.status.watchers == 0) {
        return;
    }
    const std::uint8_t seats = now.status.seats & net::BOTH_SEATS;
    if (known_) {
        for (int seat = 0; seat < 2; ++seat) {
            if (holds(now.own_seats, seat) || !holds(seats, seat) || holds(present_, seat)) {
                continue;
            }
            notices_.push_back(seat_name(seat) + " joined");
        }
    }
    known_ = true;
    present_ = seats;
    ever_present_ |= seats;
}

std::vector<std::string> room_messages::standing() const {
    if (view_.finished) {
        if (!view_.welcomed) {
            return refused(view_);
        }
        if (view_.refusal == net::fault::host_left) {
            return {"the host ended the game"};
        }
        if (!view_.fault.empty()) {
            return {view_.fault};
        }
        return {};
    }
    if (!view_.welcomed) {
        return {"connecting to the server"};
    }
    if (!view_.status.connected) {
        if (view_.reconnect_in_ms <= 0) {
            return {"connection lost, trying again"};
        }
        const long seconds = (view_.reconnect_in_ms + 999) / 1000;
        return {"connection lost, trying again (" + std::to_string(seconds) + " s)"};
    }
    if (!known_) {
        return {};
    }
    for (int seat = 0; seat < 2; ++seat) {
        if (!holds(view_.own_seats, seat) && holds(ever_present_, seat) && !holds(present_, seat)) {
            return {seat_name(seat) + " left \u2014 waiting for them to come back"};
        }
    }
    const std::uint8_t others = net::BOTH_SEATS & ~view_.own_seats;
    for (int seat = 0; seat < 2; ++seat) {
        if (holds(others, seat) && !holds(ever_present_, seat)) {
            return {view_.own_seats != 0 ? "waiting for your friend"
                                         : "waiting for " + seat_name(seat) + " to join"};
        }
    }
    return {};
}

std::vector<std::string> room_messages::take_notices() {
    std::vector<std::string> taken;
    taken.swap(notices_);
    return taken;
}

long room_messages::refresh_in_ms() const {
    if (view_.finished || view_.status.connected || view_.reconnect_in_ms <= 0) {
        return -1;
    }
    const long into_second = view_.reconnect_in_ms % 1000;
    return into_second == 0 ? 1000 : into_second;
}

} // namespace netplay
