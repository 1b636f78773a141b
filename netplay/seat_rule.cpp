// One small state: the entry being claimed, known by the prompt's kind and
// serial, and the seats that claimed it.
#include "seat_rule.h"

#include "net/protocol.h"
#include "platform/pc.h"

namespace netplay {

namespace {

// Judges each typed key by the prompt's kind and the seat bits it came with. Prompts that take
// either seat, or one player's own, return early and leave the claim untouched; the others read
// and update it.
bool any_key(pc::prompt kind) {
    switch (kind) {
    case pc::prompt::title:
    case pc::prompt::notice:
    case pc::prompt::fallover:
    case pc::prompt::matchover:
        return true;
    default:
        return false;
    }
}

bool players_own(pc::prompt kind) {
    return kind == pc::prompt::name || kind == pc::prompt::speed || kind == pc::prompt::angle;
}

} // namespace

bool seat_rule::takes(const pc::waiting_prompt &now, std::uint8_t seats, int code) {
    if (any_key(now.kind)) {
        return true;
    }
    if (players_own(now.kind)) {
        const std::uint8_t own = now.player == 0 ? net::SEAT_1 : net::SEAT_2;
        return (seats & own) != 0;
    }
    // Comes before the claim test, or the previous entry's owner would still shut out the other
    // seat.
    if (now.kind != claimed_kind_ || now.serial != claimed_serial_) {
        claimed_by_ = 0;
    }
    if (claimed_by_ != 0 && (seats & claimed_by_) == 0) {
        return false;
    }
    // ENTER as the first key is taken too, and leaves the entry unclaimed.
    if (code == pc::KEY_ENTER) {
        claimed_by_ = 0;
    } else if (claimed_by_ == 0) {
        claimed_by_ = seats;
    }
    claimed_kind_ = now.kind;
    claimed_serial_ = now.serial;
    return true;
}

} // namespace netplay
