// The digest window: a ring of DIGEST_WINDOW places, each position in place
// position % DIGEST_WINDOW, made at the first digest kept.
#include "room.h"

namespace net {

const std::uint64_t *digest_window::find(std::uint32_t position) const {
    if (tags_.empty()) {
        return nullptr;
    }
    const std::size_t place = position % DIGEST_WINDOW;
    return tags_[place] == position + 1 ? &hashes_[place] : nullptr;
}

void digest_window::keep(std::uint32_t position, std::uint64_t hash) {
    if (tags_.empty()) {
        tags_.assign(DIGEST_WINDOW, 0);
        hashes_.assign(DIGEST_WINDOW, 0);
        agreed_.assign(DIGEST_WINDOW, 0);
    }
    const std::size_t place = position % DIGEST_WINDOW;
    if (tags_[place] > position) {
        return; // a later position holds the place: this one fell out of the window
    }
    if (tags_[place] == position + 1) {
        return; // the first digest of a position stays
    }
    tags_[place] = position + 1;
    hashes_[place] = hash;
    agreed_[place] = 0;
}

bool digest_window::agree(std::uint32_t position) {
    if (find(position) == nullptr) {
        return false;
    }
    const std::size_t place = position % DIGEST_WINDOW;
    const bool first = agreed_[place] == 0;
    agreed_[place] = 1;
    return first;
}

} // namespace net
