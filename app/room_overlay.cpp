// Each look compares the lines with those shown, so the picture is drawn again
// only when they changed (the countdown once a second).
#include "room_overlay.h"

#include "platform/framebuffer.h"
#include "platform/pc.h"

namespace {

// Shows a network room's state on the desktop window. Each look takes one view of the room, feeds
// it to messages_, and passes on fresh notices plus whatever differs from shown_ and titled_,
// which remember what was last put up. Standing lines and notices go out under two separate names.
// show_until_key needs no overlay object and reuses the standing name for its closing text.
constexpr const char *STANDING = "room";
constexpr const char *NOTICE = "news";

// For a player with one player and two watchers this reads "join J, watch W - 1 player, 2
// watching"; a watcher's title leaves the join code out.
std::string room_title(const netplay::room_client &room, const netplay::room_status &status) {
    std::string text;
    if (room.player()) {
        text += "join " + room.join_code() + ", ";
    }
    text += "watch " + room.watch_code() + " - ";
    if (!status.connected) {
        return text + "connection lost, trying again";
    }
    return text + std::to_string(status.players) + (status.players == 1 ? " player" : " players") +
           ", " + std::to_string(status.watchers) + " watching";
}

} // namespace

// Both are held by reference, so the window and the room must outlive the overlay.
room_overlay::room_overlay(pc::desktop::backend &window, netplay::room_client &room)
    : window_(window), room_(room) {}

long room_overlay::look() {
    const netplay::room_view now = room_.view();
    messages_.see(now);
    show_title(now.status);
    const std::vector<std::string> notices = messages_.take_notices();
    if (!notices.empty()) {
        window_.show_message(NOTICE, notices, netplay::NOTICE_MS);
    }
    std::vector<std::string> standing = messages_.standing();
    if (standing != shown_) {
        if (standing.empty()) {
            window_.dismiss_message(STANDING);
        } else {
            window_.show_message(STANDING, standing, pc::desktop::UNTIL_DISMISSED);
        }
        shown_ = std::move(standing);
    }
    return messages_.refresh_in_ms();
}

void room_overlay::show_title(const netplay::room_status &status) {
    // Only these three fields decide; a change in another field of the status leaves the title
    // alone.
    if (status.players == titled_.players && status.watchers == titled_.watchers &&
        status.connected == titled_.connected) {
        return;
    }
    titled_ = status;
    window_.show_room(room_title(room_, status));
}

void show_black(pc::desktop::backend &window) {
    static const pc::framebuffer black; // the window keeps drawing the messages over it
    window.present(black, 0, pc::SCREEN_HEIGHT - 1);
}

void show_until_key(pc::desktop::backend &window, std::vector<std::string> lines,
                    bool over_a_picture) {
    if (!over_a_picture) {
        show_black(window);
    }
    lines.emplace_back("");
    lines.emplace_back("press a key to close the window");
    window.show_message(STANDING, std::move(lines), pc::desktop::UNTIL_DISMISSED);
    pc::key_source &keyboard = window.local_keyboard();
    while (keyboard.poll(0)) {
        // what was typed before the lines were there closes nothing
    }
    try {
        for (;;) {
            // Closing the window arrives as pc::quit and ends the wait just as a key does.
            window.idle(-1);
            if (keyboard.poll(0)) {
                return;
            }
        }
    } catch (const pc::quit &) {
    }
}
