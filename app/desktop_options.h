// The desktop program's command line: one table of options, from which the
// parsing and the --help text are made. A feature adds its row here.
#pragma once

#include "cli/option_table.h"
#include "computer/seats.h"
#include "netplay/network_options.h"
#include "platform/desktop/choices.h"

#include <optional>
#include <string>
#include <vector>

struct desktop_options {
    bool help = false;
    computer::seats computer;
    bool version = false;
    // Each given one wins over the remembered settings.
    std::optional<bool> fullscreen;
    std::optional<pc::desktop::scale_choice> scale;
    std::optional<bool> keep_whole;
    std::optional<bool> muted;
    std::optional<int> volume;
    std::optional<std::string> record_path; // keep the match there
    std::optional<std::string> play_path;   // play this match file instead of the keyboard
    int speed_index = 1;                    // the playback's first speed, into PLAYBACK_SPEEDS

    // `values` with every option given put over it.
    void apply_to(pc::desktop::choices &values) const;

    // Network play: host a room (the sequencer runs in this process) or join
    // or watch one (network.room).
    bool host = false;
    std::optional<long> port;
    std::optional<std::string> bind;
    std::optional<std::string> web_dir;
    netplay::network_options network;
};

// The rows of the command line, each storing into `options`.
std::vector<cli::option> desktop_option_table(desktop_options &options);

// Combinations that make no sense; false with the reason in `error`.
bool check_desktop_options(const desktop_options &options, std::string &error);

// The folders the options name, checked before the window opens: the --web
// folder is there, and --record's file can be made where it is named (a
// whole match is not played only to be lost at its end). False with one line.
bool check_desktop_paths(const desktop_options &options, std::string &error);

// The program's own keys, as --help, the manual page and F1 list them; a
// match file played back adds its own.
std::vector<cli::key_row> desktop_keys();
std::vector<cli::key_row> playback_keys();

// The text --help prints; `settings_file` is where the settings live.
std::string desktop_usage(const std::string &settings_file);
