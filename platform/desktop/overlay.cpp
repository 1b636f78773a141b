// The messages' boxes: the picture's own 8 x 8 font, white on dark blue with a
// light border, centred across the top. Lines too long for the screen are cut.
#include "overlay.h"

#include "platform/raster.h"
#include "platform/text.h"

#include <algorithm>

namespace pc::desktop {

namespace {

constexpr int GLYPH = 8;
constexpr int PADDING = 6;
constexpr int LINE_GAP = 3;
constexpr int MARGIN = 8;
// How many characters fit once margin and padding are taken off both sides. The division rounds
// down, so even the widest box keeps at least MARGIN pixels free to its left and right.
constexpr std::size_t LONGEST_LINE = (SCREEN_WIDTH - 2 * MARGIN - 2 * PADDING) / GLYPH;
constexpr std::uint8_t BOX = 1;    // blue
constexpr std::uint8_t BORDER = 7; // light gray
constexpr std::uint8_t INK = 15;   // white

// All four edges are inclusive. Rows are clamped to the screen, columns are not, so the caller
// must keep left and right within it. Edges are tested against the unclamped top and bottom: a box
// cut off by the screen gets no border along the cut.
void fill_box(framebuffer &picture, int left, int top, int right, int bottom) {
    for (int y = std::max(top, 0); y <= std::min(bottom, SCREEN_HEIGHT - 1); ++y) {
        const bool edge = y == top || y == bottom;
        draw_span(picture, y, left, right, edge ? BORDER : BOX);
        // The sides go over the span just drawn in BOX, so they have to come after it.
        if (!edge) {
            draw_pixel(picture, left, y, BORDER);
            draw_pixel(picture, right, y, BORDER);
        }
    }
}

// Lines come in UTF-8 and the font has ASCII alone: a dash stands for an em
// dash, '?' for any other character.
std::string in_the_font(const std::string &line) {
    static const std::string EM_DASH = "\u2014";
    std::string drawn;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const auto code = static_cast<unsigned char>(line[at]);
        // Near the end of the line compare() sees only the bytes that are left, which cannot
        // match, so nothing is read past the end. On a match `at` skips to the dash's last byte
        // and the loop's own step passes it.
        if (line.compare(at, EM_DASH.size(), EM_DASH) == 0) {
            drawn.push_back('-');
            at += EM_DASH.size() - 1;
        } else if (code < 0x80) {
            drawn.push_back(static_cast<char>(code));
        } else if (code >= 0xC0) {
            drawn.push_back('?'); // the bytes that follow it, 0x80 to 0xBF, draw nothing
        }
    }
    return drawn;
}

} // namespace

void overlay::show(const std::string &name, std::vector<std::string> lines, long until_ms) {
    for (std::string &line : lines) {
        // Converted before it is cut: from here on one byte is one glyph, so size() counts columns
        // and the cut cannot split a character.
        line = in_the_font(line);
        if (line.size() > LONGEST_LINE) {
            line.resize(LONGEST_LINE);
        }
    }
    for (message &shown : messages_) {
        // A replaced message keeps its place in the stack of boxes; a new name goes to the bottom.
        if (shown.name == name) {
            shown.lines = std::move(lines);
            shown.until_ms = until_ms;
            return;
        }
    }
    messages_.push_back(message{name, std::move(lines), until_ms});
}

bool overlay::dismiss(const std::string &name) {
    const auto gone = std::remove_if(messages_.begin(), messages_.end(),
                                     [&name](const message &shown) { return shown.name == name; });
    // Has to be read before erase(), which invalidates `gone`.
    const bool any = gone != messages_.end();
    messages_.erase(gone, messages_.end());
    return any;
}

bool overlay::shows(const std::string &name) const {
    return std::any_of(messages_.begin(), messages_.end(),
                       [&name](const message &shown) { return shown.name == name; });
}

bool overlay::expire(long now_ms) {
    const auto gone =
        std::remove_if(messages_.begin(), messages_.end(), [now_ms](const message &m) {
            // UNTIL_DISMISSED is -1 and would otherwise count as long past. The end itself is
            // already over: a message until 500 goes when the clock reads 500.
            return m.until_ms != UNTIL_DISMISSED && m.until_ms <= now_ms;
        });
    const bool any = gone != messages_.end();
    messages_.erase(gone, messages_.end());
    return any;
}

long overlay::next_end_ms() const {
    long next = UNTIL_DISMISSED;
    for (const message &shown : messages_) {
        // In `next`, UNTIL_DISMISSED also means that no end was found yet, so the first timed
        // message is taken whatever its time. Ends of -1, 900 and 400 give 400.
        if (shown.until_ms != UNTIL_DISMISSED &&
            (next == UNTIL_DISMISSED || shown.until_ms < next)) {
            next = shown.until_ms;
        }
    }
    return next;
}

void overlay::draw_over(framebuffer &picture) const {
    text_style style;
    int top = MARGIN;
    for (const message &shown : messages_) {
        std::size_t widest = 0;
        for (const std::string &line : shown.lines) {
            widest = std::max(widest, line.size());
        }
        const int width = static_cast<int>(widest) * GLYPH + 2 * PADDING;
        const int lines = static_cast<int>(shown.lines.size());
        // Gaps lie only between lines: two lines take 2 * 8 + 3 + 12 = 31 pixels. The max() keeps
        // a message without lines from subtracting a gap.
        const int height = lines * GLYPH + std::max(lines - 1, 0) * LINE_GAP + 2 * PADDING;
        // The first box that would run off the bottom ends the drawing, later and smaller ones
        // included. The messages stay in the list.
        if (top + height > SCREEN_HEIGHT) {
            return;
        }
        const int left = (SCREEN_WIDTH - width) / 2;
        fill_box(picture, left, top, left + width - 1, top + height - 1);
        int y = top + PADDING;
        for (const std::string &line : shown.lines) {
            draw_text(picture, left + PADDING, y, line.c_str(), style, INK);
            y += GLYPH + LINE_GAP;
        }
        top += height + MARGIN / 2;
    }
}

} // namespace pc::desktop
