// How the player wants the window and the sound: chosen on the command line or
// remembered from the last game, and told back when the player changes them.
#pragma once

#include <optional>

namespace pc::desktop {

struct scale_choice {
    enum kind { from_display, whole, fill };
    kind how = from_display;
    int times = 0; // for `whole`: the multiple of 640 x 480
};

struct window_position {
    int x = 0;
    int y = 0;
    bool operator==(const window_position &other) const { return x == other.x && y == other.y; }
    bool operator!=(const window_position &other) const { return !(*this == other); }
};

struct choices {
    bool fullscreen = false;
    scale_choice scale;
    std::optional<window_position> position; // none: centred
    // Fullscreen and maximised windows keep a whole multiple even when it
    // leaves much of the screen black.
    bool keep_whole = false;
    bool muted = false;
    int volume = 100; // percent of the speaker's full loudness
};

} // namespace pc::desktop
