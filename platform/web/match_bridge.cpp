// The match bytes between the game and match.js on the page.
#include "match_bridge.h"

#include <emscripten.h>

#include <algorithm>

namespace {

// Waits for the page to have its match ready (a link's match may need inflating).
EM_ASYNC_JS(void, await_page_match, (), {
    if (Module.skyhurlersMatchReady) {
        await Module.skyhurlersMatchReady;
    }
});

EM_JS(int, page_match_length, (), {
    var bytes = Module.skyhurlersMatchToPlay;
    return bytes instanceof Uint8Array ? bytes.length : 0;
});

EM_JS(void, copy_page_match, (unsigned char *to, int count),
      { HEAPU8.set(Module.skyhurlersMatchToPlay.subarray(0, count), to); });

EM_JS(void, offer_match, (const unsigned char *from, int count), {
    if (Module.skyhurlersOfferMatch) {
        Module.skyhurlersOfferMatch(HEAPU8.slice(from, from + count));
    }
});

EM_JS(void, show_line, (const char *line), {
    if (Module.skyhurlersTell) {
        Module.skyhurlersTell(UTF8ToString(line));
    }
});

// Module.skyhurlersPlayback (web/playback.js): { paused, speed }, speed 0 for as fast as it goes.
EM_JS(double, page_playback, (), {
    var asked = Module.skyhurlersPlayback;
    if (!asked) {
        return 1;
    }
    if (asked.paused) {
        return 0;
    }
    var speed = Number(asked.speed);
    if (speed > 0) {
        return speed;
    }
    return speed < 0 || isNaN(speed) ? 1 : -1;
});

constexpr double SLOWEST = 1.0 / 16;
constexpr double FASTEST_PACED = 64;

} // namespace

namespace pc::web {

double playback_speed_from_page() {
    const double asked = page_playback();
    if (asked == 0 || asked == PLAYBACK_FASTEST) {
        return asked;
    }
    return asked >= SLOWEST && asked <= FASTEST_PACED ? asked : 1;
}

std::string match_from_page() {
    await_page_match();
    const int length = page_match_length();
    if (length <= 0) {
        return {};
    }
    // One byte past the limit is enough for the reader to refuse it as too long.
    const std::size_t count = std::min(static_cast<std::size_t>(length), MAX_PAGE_MATCH_BYTES + 1);
    std::string bytes(count, '\0');
    copy_page_match(reinterpret_cast<unsigned char *>(&bytes[0]), static_cast<int>(count));
    return bytes;
}

void offer_match_to_page(const std::string &bytes) {
    offer_match(reinterpret_cast<const unsigned char *>(bytes.data()),
                static_cast<int>(bytes.size()));
}

void tell_page(const std::string &line) { show_line(line.c_str()); }

} // namespace pc::web
