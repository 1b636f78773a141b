// Writing the animated GIF with giflib: one global 16-colour map, a loop
// forever, then per frame a delay and the bounding box of the pixels that
// differ from what the frames before it left on the canvas.
#include "gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace harness {

namespace {

using pc::PALETTE_RGB;
using pc::SCREEN_HEIGHT;
using pc::SCREEN_WIDTH;

// A gif_movie is driven by start, then show for each picture, then finish. A frame needs its delay
// before its pixels, so show holds the newest picture in pending_ and write_pending sends it once
// a later picture or the end tells how long it lasted. changed_box compares it with canvas_ to
// find the rectangle that put_frame must write. giflib's output passes through write_to_file into
// the caller's stream, and failures come back as text from gif_reason.
int write_to_file(GifFileType *gif, const GifByteType *bytes, int count) {
    auto *file = static_cast<std::FILE *>(gif->UserData);
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(count), file));
}

std::string gif_reason(int code) {
    const char *text = GifErrorString(code);
    return text != nullptr ? text : "GIF error " + std::to_string(code);
}

// The longest delay one frame can hold.
constexpr long MAX_DELAY_CS = 65535;

struct box {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
};

// The smallest box holding every pixel where `a` and `b` differ.
box changed_box(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
    box found;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const std::uint8_t *ra = a.data() + y * SCREEN_WIDTH;
        const std::uint8_t *rb = b.data() + y * SCREEN_WIDTH;
        if (std::memcmp(ra, rb, SCREEN_WIDTH) == 0) {
            continue;
        }
        if (found.right < found.left) {
            // The first differing row fixes the top for good. Left starts past the edge and right
            // at -1, so the min and max below take that row's values.
            found = {SCREEN_WIDTH, y, -1, y};
        }
        found.bottom = y;
        int x = 0;
        // Neither scan needs a bound, because memcmp has just shown that the row holds a
        // difference. A row differing at 5 and 9 stops them at 5 and 9.
        while (ra[x] == rb[x]) {
            ++x;
        }
        int last = SCREEN_WIDTH - 1;
        while (ra[last] == rb[last]) {
            --last;
        }
        found.left = std::min(found.left, x);
        found.right = std::max(found.right, last);
    }
    return found;
}

} // namespace

gif_movie::gif_movie() = default;

gif_movie::~gif_movie() {
    // finish clears gif_, so this closes only a movie that was left unfinished.
    if (gif_ != nullptr) {
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
    }
}

bool gif_movie::start(std::FILE *file, std::string &error) {
    int code = 0;
    gif_ = EGifOpen(file, write_to_file, &code);
    if (gif_ == nullptr) {
        error = gif_reason(code);
        return false;
    }
    EGifSetGifVersion(gif_, true);
    GifColorType colours[16];
    for (std::size_t i = 0; i < 16; ++i) {
        // Each cast keeps the low byte: 0x123456 would give 0x12, 0x34 and 0x56.
        colours[i] = {static_cast<GifByteType>(PALETTE_RGB[i] >> 16),
                      static_cast<GifByteType>(PALETTE_RGB[i] >> 8),
                      static_cast<GifByteType>(PALETTE_RGB[i])};
    }
    ColorMapObject *map = GifMakeMapObject(16, colours);
    const bool ok =
        map != nullptr && EGifPutScreenDesc(gif_, SCREEN_WIDTH, SCREEN_HEIGHT, 4, 0, map) == GIF_OK;
    // The screen descriptor keeps its own copy of the map, so this one can go whether or not the
    // call succeeded.
    GifFreeMapObject(map);
    // NETSCAPE2.0 with a loop count of 0: play forever.
    static const GifByteType loop_forever[] = {1, 0, 0};
    if (!ok || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif_, 3, loop_forever) != GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK) {
        error = gif_reason(gif_->Error);
        return false;
    }
    canvas_.assign(SCREEN_WIDTH * SCREEN_HEIGHT, 0xFF); // nothing matches: the first frame is whole
    return true;
}

bool gif_movie::put_frame(int left, int top, int width, int height, long delay_cs,
                          std::string &error) {
    GraphicsControlBlock control{};
    // Leaving the old pixels in place is what lets a frame carry only its changed rectangle.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = static_cast<int>(delay_cs);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
                  GIF_OK &&
              EGifPutImageDesc(gif_, left, top, width, height, false, nullptr) == GIF_OK;
    for (int y = top; ok && y < top + height; ++y) {
        ok = EGifPutLine(gif_, pending_.data() + y * SCREEN_WIDTH + left, width) == GIF_OK;
    }
    if (!ok) {
        error = gif_reason(gif_->Error);
        return false;
    }
    return true;
}

bool gif_movie::write_pending(long until_cs, std::string &error) {
    // The box can be empty when a picture too short to keep gave way to the one already on the
    // canvas.
    box changed = changed_box(canvas_, pending_);
    if (changed.right < changed.left) {
        changed = {0, 0, 0, 0}; // the same picture longer: one pixel carries the delay
    }
    // A stretch of 150000 hundredths goes out as 65535 with the changed box, then 65535 and 18930
    // on single pixels.
    long left_cs = until_cs - pending_cs_;
    long delay_cs = std::min(left_cs, MAX_DELAY_CS);
    if (!put_frame(changed.left, changed.top, changed.right - changed.left + 1,
                   changed.bottom - changed.top + 1, delay_cs, error)) {
        return false;
    }
    canvas_ = pending_;
    // A picture shown longer than one delay can say: one unchanged pixel per
    // further stretch, so the total stays right.
    for (left_cs -= delay_cs; left_cs > 0; left_cs -= delay_cs) {
        delay_cs = std::min(left_cs, MAX_DELAY_CS);
        if (!put_frame(0, 0, 1, 1, delay_cs, error)) {
            return false;
        }
    }
    return true;
}

bool gif_movie::show(const pc::framebuffer &fb, long at_ms, std::string &error) {
    // Rounding the absolute time, not each duration, keeps the rounding errors from adding up.
    const long at_cs = at_ms / 10;
    // An unchanged picture keeps its start time, so its delay simply grows.
    if (has_pending_ && std::memcmp(pending_.data(), fb.pixels.data(), fb.pixels.size()) == 0) {
        return true;
    }
    // With pictures at 100, 110 and 150 ms, the second comes 1 hundredth after the first and
    // replaces it, keeping the start at 10. The third then writes the second with a delay of 5.
    if (has_pending_ && at_cs - pending_cs_ >= GIF_SHORTEST_DELAY_CS) {
        if (!write_pending(at_cs, error)) {
            return false;
        }
        pending_cs_ = at_cs;
    } else if (!has_pending_) {
        pending_cs_ = at_cs;
    }
    pending_.assign(fb.pixels.begin(), fb.pixels.end());
    has_pending_ = true;
    return true;
}

bool gif_movie::finish(long end_ms, std::string &error) {
    if (!has_pending_) {
        error = "no picture was shown";
        return false;
    }
    // An end before the picture's start gives a delay of 0, not a negative one.
    if (!write_pending(std::max(end_ms / 10, pending_cs_), error)) {
        return false;
    }
    int code = 0;
    const int closed = EGifCloseFile(gif_, &code);
    // Cleared before the result is looked at, so the destructor cannot close it again.
    gif_ = nullptr;
    if (closed != GIF_OK) {
        error = gif_reason(code);
        return false;
    }
    return true;
}

} // namespace harness
