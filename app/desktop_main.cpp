// The desktop game: a window, the keyboard and the speaker, then the game.
// Closing the window, SIGINT or SIGTERM end the game from whatever it waits
// for; it then silences the speaker, closes what is open and returns 0.
// Without a window to draw in it says why and returns 1; a bad command line
// gives one line and status 2. The window opens as the player left it
// (settings.ini), the options winning; the instructions come from the current
// folder, else from the data folder of the install the program belongs to.
// --host, --join and --watch play over the network.
// Every match played is kept (in the --record file, else among the last ten in
// the state folder); --play plays a match file back in the window instead.
#include "app/data_folders.h"
#include "app/desktop_network.h"
#include "app/desktop_options.h"
#include "app/desktop_session.h"
#include "app/kept_matches.h"
#include "app/screenshot_key.h"
#include "app/settings_file.h"
#include "app/window_icon.h"
#include "computer/typist.h"
#include "files/output_file.h"
#include "game/main.h"
#include "platform/desktop/backend.h"
#include "platform/file_folders.h"
#include "platform/framebuffer.h"
#include "platform/run.h"
#include "record/match_file.h"
#include "record/match_format.h"
#include "record/playback.h"
#include "record/recorder.h"
#include "versions.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

void say(const std::string &line) { std::fprintf(stderr, "skyhurlers: %s\n", line.c_str()); }

// Keeps the settings file up to date; a file that cannot be written is said
// once, and the game goes on.
class settings_keeper {
  public:
    explicit settings_keeper(std::string path) : path_(std::move(path)) {}

    void changed(const pc::desktop::choices &now) {
        const std::string text = app::format_settings(now);
        if (path_.empty() || refused_ || text == written_) {
            return;
        }
        std::string problem;
        if (app::write_settings(path_, now, problem)) {
            written_ = text;
        } else {
            say("settings not saved: " + problem);
            refused_ = true;
        }
    }
    void already_there(const pc::desktop::choices &values) {
        written_ = app::format_settings(values);
    }

  private:
    std::string path_;
    std::string written_;
    bool refused_ = false;
};

void take_screenshot(pc::desktop::backend &window) {
    std::string path;
    std::string error;
    if (app::save_screenshot(pc::screen(), path, error)) {
        window.show_note("picture saved in " + path, 4000);
    } else {
        say("cannot save the picture: " + error);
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
        say("the match was not kept: " + error);
    }
}

// The match file --play names, checked whole before the window opens.
bool read_match_to_play(const desktop_options &options, std::optional<record::match> &to_play) {
    if (!options.play_path) {
        return true;
    }
    to_play.emplace();
    std::string error;
    if (!record::load_match(*options.play_path, *to_play, error)) {
        say(error);
        return false;
    }
    if (const std::string refusal = record::version_refusal(*to_play); !refusal.empty()) {
        say(*options.play_path + ": " + refusal);
        return false;
    }
    return true;
}

// What F1 shows: the program's own keys, and a playback's.
std::vector<std::string> key_help(bool playing) {
    std::vector<cli::key_row> keys = desktop_keys();
    if (playing) {
        const std::vector<cli::key_row> more = playback_keys();
        keys.insert(keys.end(), more.begin(), more.end());
    }
    std::vector<std::string> lines = {"The program's own keys (F1 hides them):", ""};
    for (const std::string &line : cli::key_lines(keys)) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

int main(int argc, char **argv) {
    desktop_options options;
    std::string error;
    if (!cli::parse(desktop_option_table(options), std::vector<std::string>(argv + 1, argv + argc),
                    options.help, error) ||
        (!options.help &&
         (!computer::check_seats(options.computer, error) ||
          !check_desktop_options(options, error) || !check_desktop_paths(options, error)))) {
        say(error + " (see --help)");
        return 2;
    }
    const std::string settings = app::settings_path();
    if (options.help) {
        std::fputs(desktop_usage(settings).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("skyhurlers %s\n", versions::PACKAGE);
        return 0;
    }
    std::optional<record::match> to_play;
    if (!read_match_to_play(options, to_play)) {
        return 2;
    }
    // What a crash may have left behind while writing a file of the game's own.
    if (!settings.empty()) {
        files::sweep_temporaries(settings.substr(0, settings.rfind('/')), "settings.ini");
    }
    files::sweep_temporaries(app::kept_matches_folder(), "match-");
    pc::desktop::choices wanted;
    settings_keeper keeper(settings);
    if (!settings.empty()) {
        std::string problem;
        app::read_settings(settings, wanted, problem);
        if (problem.empty()) {
            keeper.already_there(wanted);
        } else {
            say(problem);
        }
    }
    options.apply_to(wanted);
    // What the options chose is the player's latest choice: remembered now,
    // not only once something else changes.
    keeper.changed(wanted);

    pc::desktop::backend window(wanted);
    if (!window.ready()) {
        say("cannot open the game window: " + window.error());
        return 1;
    }
    if (options.host || options.network.room) {
        window.set_window_icon(WINDOW_ICON_RGBA, WINDOW_ICON_SIZE);
        window.set_key_help(key_help(false));
        window.on_choices_changed(
            [&keeper](const pc::desktop::choices &now) { keeper.changed(now); });
        window.on_command_key([&window](pc::desktop::command_key key) {
            if (key == pc::desktop::command_key::f10 ||
                key == pc::desktop::command_key::print_screen) {
                take_screenshot(window);
            }
        });
        pc::look_for_files_in(app::data_folders());
        return play_on_network(options, window,
                               [&options](const record::match &played) { keep(played, options); });
    }
    // The session fixes the clock value the match file keeps; the recorder, the
    // outermost source, keeps every key the game takes, a computer player's too.
    const long clock_value =
        to_play ? static_cast<long>(to_play->clock_value) : window.seconds_now();
    std::optional<record::playback> playing;
    if (to_play) {
        playing.emplace(to_play->keys);
    }
    app::desktop_session session(window, clock_value, playing ? &*playing : nullptr,
                                 options.speed_index);
    std::optional<computer::typist> computer;
    if (options.computer.any()) {
        computer.emplace(window.keys(), options.computer, clock_value);
    }
    record::recorder recorder(computer ? static_cast<pc::key_source &>(*computer) : window.keys());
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
    window.set_key_help(key_help(playing.has_value()));
    window.set_window_icon(WINDOW_ICON_RGBA, WINDOW_ICON_SIZE);
    window.on_choices_changed([&keeper](const pc::desktop::choices &now) { keeper.changed(now); });
    pc::look_for_files_in(app::data_folders());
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
