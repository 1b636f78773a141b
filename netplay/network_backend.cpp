// Catching up costs no time: delays are skipped and pictures held back until
// the game waits with the keys the room had when this side came in all taken.
#include "network_backend.h"

#include <algorithm>

namespace netplay {

network_backend::network_backend(pc::backend &inner, room &room, network_source &keys)
    : inner_(inner), room_(room), keys_(keys), clock_value_(static_cast<long>(room.clock_value())) {
    use_keys(keys);
}

void network_backend::present(const pc::framebuffer &screen, int first_row, int last_row) {
    if (keys_.catching_up()) {
        missed_pictures_ = true;
        return;
    }
    if (missed_pictures_) {
        missed_pictures_ = false;
        inner_.present(screen, 0, pc::SCREEN_HEIGHT - 1);
        return;
    }
    inner_.present(screen, first_row, last_row);
}

void network_backend::wait(int milliseconds) {
    if (keys_.catching_up()) {
        end_slice_if_due();
        return;
    }
    look();
    inner_.wait(milliseconds);
}

void network_backend::idle(long until_ms) {
    const long again_ms = look();
    if (again_ms >= 0) {
        const long at = inner_.clock_ms() + again_ms;
        until_ms = until_ms < 0 ? at : std::min(until_ms, at);
    }
    inner_.idle(until_ms);
}

void network_backend::tone(int hertz) { inner_.tone(keys_.catching_up() ? 0 : hertz); }

// The first wait after catching up shows the whole picture, changed since or not.
void network_backend::waiting_for_key() {
    keys_.key_wait_reached();
    if (keys_.catching_up()) {
        end_slice_if_due();
    } else if (missed_pictures_) {
        missed_pictures_ = false;
        inner_.present(pc::screen(), 0, pc::SCREEN_HEIGHT - 1);
    }
    look();
    inner_.waiting_for_key();
}

void network_backend::end_slice_if_due() {
    if (!slice_ended_) {
        return;
    }
    const long now = inner_.clock_ms();
    if (slice_began_ms_ < 0) {
        slice_began_ms_ = now;
    } else if (now - slice_began_ms_ >= slice_ms_) {
        slice_ended_(room_.taken(), room_.catch_up_length());
        slice_began_ms_ = inner_.clock_ms();
    }
}

} // namespace netplay
