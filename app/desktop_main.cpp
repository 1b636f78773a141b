// The desktop game: a window, the keyboard and the speaker, then the game.
// Closing the window, SIGINT or SIGTERM end the game from whatever it waits
// for; it then silences the speaker, closes what is open and returns 0.
// Without a window to draw in it says why and returns 1; a bad command line
// gives one line and status 2. The window opens as the player left it
// (settings.ini), the options winning; the instructions come from the current
// folder, else from the data folder of the install the program belongs to.
// --host, --join and --watch play over the network.
#include "app/data_folders.h"
#include "app/desktop_network.h"
#include "app/desktop_options.h"
#include "app/settings_file.h"
#include "app/window_icon.h"
#include "computer/typist.h"
#include "game/main.h"
#include "platform/desktop/backend.h"
#include "platform/file_folders.h"
#include "platform/run.h"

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

} // namespace

int main(int argc, char **argv) {
    desktop_options options;
    std::string error;
    if (!cli::parse(desktop_option_table(options), std::vector<std::string>(argv + 1, argv + argc),
                    options.help, error) ||
        (!options.help && (!computer::check_seats(options.computer, error) ||
                           !check_desktop_options(options, error)))) {
        say(error + " (see --help)");
        return 2;
    }
    const std::string settings = app::settings_path();
    if (options.help) {
        std::fputs(desktop_usage(settings).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("skyhurlers %s\n", SKYHURLERS_VERSION);
        return 0;
    }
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

    pc::desktop::backend machine(wanted);
    if (!machine.ready()) {
        say("cannot open the game window: " + machine.error());
        return 1;
    }
    machine.set_window_icon(WINDOW_ICON_RGBA, WINDOW_ICON_SIZE);
    machine.on_choices_changed([&keeper](const pc::desktop::choices &now) { keeper.changed(now); });
    pc::look_for_files_in(app::data_folders());
    if (options.host || options.network.room) {
        return play_on_network(options, machine);
    }
    std::optional<computer::typist> computer;
    if (options.computer.any()) {
        computer.emplace(machine.keys(), options.computer, machine.seconds_now());
        machine.use_keys(*computer);
    }
    pc::run(machine, [] { GameMain(); });
    return 0;
}
