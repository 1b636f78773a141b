// The desktop program's options: what each sets over the remembered settings,
// and each bad command line refused with its one line.
#include "app/desktop_options.h"
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::desktop::choices;

// Both tables use this shape: the first test puts the settings header before `expected`, while the
// second compares `expected` with the error as a whole.
struct option_case {
    std::vector<std::string> arguments;
    const char *expected; // the settings after the options, or the error's start
};

// Remembered settings that every option changes.
choices remembered() {
    // `keep_whole` and `muted` are left at their defaults, so the rows below show whole=no and
    // muted=no until --whole or --mute is given.
    choices values;
    values.fullscreen = true;
    values.scale = pc::desktop::scale_choice{pc::desktop::scale_choice::whole, 2};
    values.volume = 50;
    return values;
}

// Parsing fills `options` through the table built on it. A refused command line gives "" with the
// reason in `error`; an accepted one gives text that starts with the header, so the two can't be
// confused.
std::string settings_after(const std::vector<std::string> &arguments, std::string &error) {
    desktop_options options;
    if (!cli::parse(desktop_option_table(options), arguments, options.help, error)) {
        return "";
    }
    // The options go on last, over the remembered values, so whatever the command line leaves out
    // keeps its remembered value.
    choices values = remembered();
    options.apply_to(values);
    return app::format_settings(values);
}

TEST(DesktopOptions, EachOptionWinsOverTheRememberedSetting) {
    const std::string header = "# How Skyhurlers was last played; the game rewrites this file.\n";
    // For example, --scale 8 --mute --volume 0 turns scale 2 into 8, muted no into yes and volume
    // 50 into 0, while fullscreen stays yes. Volume 0 must count as a given value, not as an
    // absent one.
    const std::vector<option_case> cases = {
        {{}, "fullscreen=yes\nscale=2\nwhole=no\nmuted=no\nvolume=50\n"},
        {{"--window"}, "fullscreen=no\nscale=2\nwhole=no\nmuted=no\nvolume=50\n"},
        {{"--fullscreen", "--scale", "fill"},
         "fullscreen=yes\nscale=fill\nwhole=no\nmuted=no\nvolume=50\n"},
        {{"--scale", "8", "--mute", "--volume", "0"},
         "fullscreen=yes\nscale=8\nwhole=no\nmuted=yes\nvolume=0\n"},
        {{"--volume", "100"}, "fullscreen=yes\nscale=2\nwhole=no\nmuted=no\nvolume=100\n"},
        {{"--whole"}, "fullscreen=yes\nscale=2\nwhole=yes\nmuted=no\nvolume=50\n"},
    };
    for (const option_case &c : cases) {
        std::string error;
        EXPECT_EQ(settings_after(c.arguments, error), header + c.expected)
            << testing::PrintToString(c.arguments) << " " << error;
    }
}

TEST(DesktopOptions, ABadCommandLineGetsItsOneLine) {
    // The numbers sit just outside each range: 0 and 9 around 1 to 8, -1 and 101 around 0 to 100.
    // "fil" and "--scales" check that near spellings of a known word are refused.
    const std::vector<option_case> cases = {
        {{"--scale", "0"}, "--scale needs a whole number from 1 to 8 or fill, not '0'"},
        {{"--scale", "9"}, "--scale needs a whole number from 1 to 8 or fill, not '9'"},
        {{"--scale", "fil"}, "--scale needs a whole number from 1 to 8 or fill, not 'fil'"},
        {{"--scale"}, "--scale needs a value"},
        {{"--volume", "101"}, "--volume needs a whole number from 0 to 100, not '101'"},
        {{"--volume", "-1"}, "--volume needs a whole number from 0 to 100, not '-1'"},
        {{"--volume", "loud"}, "--volume needs a whole number from 0 to 100, not 'loud'"},
        {{"--fullscreen", "--window"}, "--fullscreen and --window cannot be used together"},
        {{"--mute", "--mute"}, "--mute given twice"},
        {{"--scales", "2"}, "unknown option --scales"},
        {{"rules.txt"}, "unexpected argument rules.txt"},
    };
    for (const option_case &c : cases) {
        std::string error;
        EXPECT_EQ(settings_after(c.arguments, error), "") << c.expected;
        EXPECT_EQ(error, c.expected);
    }
}

TEST(DesktopOptions, HelpListsEveryOptionTheKeysAndTheSettingsFile) {
    const std::string help = desktop_usage("/home/ada/.config/skyhurlers/settings.ini");
    desktop_options options;
    // The rows come from the table the parser uses, so an option added there without a help entry
    // fails here. The two leading spaces ask for the name in an indented place, not just after a
    // single space in running text.
    for (const cli::option &row : desktop_option_table(options)) {
        EXPECT_NE(help.find(std::string("  ") + row.name), std::string::npos) << row.name;
    }
    for (const char *piece :
         {"Alt+Enter", "F11", "F12", "/home/ada/.config/skyhurlers/settings.ini", "rules.txt",
          "status 2"}) {
        EXPECT_NE(help.find(piece), std::string::npos) << piece;
    }
}

} // namespace
