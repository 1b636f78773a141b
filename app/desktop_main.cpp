// The desktop game: a window, the keyboard and the speaker, then the game, or
// a match file played back in the window. Every match played is kept (in the
// --record file, else among the last few in the state folder). Closing the
// window, SIGINT or SIGTERM end the game from whatever it waits for; it then
// silences the speaker, closes what is open and returns 0. Without a window to
// draw in it says why and returns 1; a bad command line or match file gives
// one line and status 2.
#include "app/desktop_options.h"
#include "app/desktop_session.h"
#include "app/kept_matches.h"
#include "app/screenshot_key.h"
#include "game/main.h"
#include "platform/desktop/backend.h"
#include "platform/framebuffer.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "record/match_file.h"
#include "record/match_format.h"
#include "record/playback.h"
#include "record/recorder.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

int refuse(const std::string &message) {
    std::fprintf(stderr, "skyhurlers: %s\n", message.c_str());
    return 2;
}

void take_screenshot(pc::desktop::backend &window) {
    std::string path;
    std::string error;
    if (app::save_screenshot(pc::screen(), path, error)) {
        window.show_note("picture saved in " + path, 4000);
    } else {
        std::fprintf(stderr, "skyhurlers: cannot save the picture: %s\n", error.c_str());
        window.show_note("the picture could not be saved", 4000);
    }
}

// Keeps the last picture of a playback that was not stopped until ESC or a close
// (after a close or a signal it ends at once).
void hold_last_picture(pc::desktop::backend &window, app::desktop_session &session) {
    session.flush();
    window.show_note("the match is over: ESC or close the window", 1000L * 60 * 60 * 24);
    try {
        for (;;) {
            session.stop_on_escape();
            window.idle(-1);
        }
    } catch (const pc::quit &) {
    }
}

void keep(const record::match &played, const desktop_options &options) {
    std::string path;
    std::string error;
    const bool kept = options.record_path ? record::save_match(*options.record_path, played, error)
                                          : app::keep_match(played, path, error);
    if (!kept) {
        std::fprintf(stderr, "skyhurlers: the match was not kept: %s\n", error.c_str());
    }
}

} // namespace

int main(int argc, char **argv) {
    desktop_options options;
    std::string error;
    if (!cli::parse(desktop_option_table(options), std::vector<std::string>(argv + 1, argv + argc),
                    options.help, error) ||
        !check_desktop_options(options, error)) {
        std::fprintf(stderr, "skyhurlers: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(desktop_usage().c_str(), stdout);
        return 0;
    }
    std::optional<record::match> to_play;
    if (options.play_path) {
        to_play.emplace();
        if (!record::load_match(*options.play_path, *to_play, error)) {
            return refuse(error);
        }
        if (const std::string refusal = record::version_refusal(*to_play); !refusal.empty()) {
            return refuse(*options.play_path + ": " + refusal);
        }
    }
    pc::desktop::backend window;
    if (!window.ready()) {
        std::fprintf(stderr, "skyhurlers: cannot open the game window: %s\n",
                     window.error().c_str());
        return 1;
    }

    std::optional<record::playback> playing;
    if (to_play) {
        playing.emplace(to_play->keys);
    }
    const long clock_value =
        to_play ? static_cast<long>(to_play->clock_value) : static_cast<long>(std::time(nullptr));
    app::desktop_session session(window, clock_value, playing ? &*playing : nullptr,
                                 options.speed_index);
    record::recorder recorder(window.local_keyboard());
    if (playing) {
        session.use_keys(*playing);
    } else {
        session.use_keys(recorder);
    }
    window.on_command_key([&](pc::desktop::command_key key) {
        if (key == pc::desktop::command_key::f10 || key == pc::desktop::command_key::print_screen) {
            take_screenshot(window);
        } else {
            session.pace_key(key);
        }
    });

    pc::run(session, [] { GameMain(); });
    if (playing && !session.stopped()) {
        hold_last_picture(window, session);
    }
    if (!playing && !recorder.keys().empty()) {
        record::match played;
        played.clock_value = clock_value;
        played.keys = recorder.keys();
        keep(played, options);
    }
    return 0;
}
