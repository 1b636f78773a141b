// The desktop game's settings file: what a good file sets, every kind of bad
// file or line passed over with one line while the good lines still count,
// and writes that replace the file whole or leave it alone.
#include "app/settings_file.h"
#include "support/scratch.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pc::desktop::choices;
using pc::desktop::scale_choice;

// What the test compares: every setting as text.
std::string shown(const choices &values) { return app::format_settings(values); }

// Starts from default choices, so an expected value names only what the file under test should
// change.
choices with(const std::function<void(choices &)> &change) {
    choices values;
    change(values);
    return values;
}

struct read_case {
    const char *what;
    // Gets a path inside a fresh scratch folder where nothing exists yet; doing nothing stands for
    // a missing file.
    std::function<void(const fs::path &)> make; // puts the file (or what stands in its place)
    choices expected;
    const char *problem; // a piece of the one line, or "" for none
};

TEST(SettingsFile, EachKindOfBadFileIsPassedOverWithOneLine) {
    const choices defaults;
    // The inner lambda holds its own copy of the text, because it runs from the loop below, long
    // after this call's parameter is gone.
    const auto file = [](std::string text) {
        return [text](const fs::path &path) { test_support::write_whole_file(path, text); };
    };
    // A row may expect both changed settings and a problem, since a bad line doesn't cancel the
    // good ones. The garbage row gives its length, 9, because its two closing zero bytes would
    // otherwise end the string early; its literal is split so that the E isn't read as another hex
    // digit of \x7f.
    const std::vector<read_case> cases = {
        {"missing: the first run, no line", [](const fs::path &) {}, defaults, ""},
        {"every key good",
         file("fullscreen=yes\nscale=3\nwhole=yes\nx=10\ny=-20\nmuted=yes\nvolume=40\n"),
         with([](choices &c) {
             // Seven lines make six changes, because x and y together form one position. The row
             // with x=5 alone shows that half a place sets nothing.
             c.fullscreen = true;
             c.scale = scale_choice{scale_choice::whole, 3};
             c.position = pc::desktop::window_position{10, -20};
             c.keep_whole = true;
             c.muted = true;
             c.volume = 40;
         }),
         ""},
        {"a byte order mark before the first line", file("\xEF\xBB\xBFmuted=yes\n"),
         with([](choices &c) { c.muted = true; }), ""},
        {"spaces, comments and DOS line ends", file("# mine\r\n fill = x\r\nscale = fill \r\n"),
         with([](choices &c) {
             // Only the unknown key `fill` is reported. The line after it still counts, with the
             // spaces around its key and value and the carriage return dropped.
             c.scale = scale_choice{scale_choice::fill, 0};
         }),
         "'fill = x'"},
        {"empty", file(""), defaults, "holds no settings"},
        {"garbage",
         file(std::string("\x7f"
                          "ELF\x02\x01\x01\0\0",
                          9)),
         defaults, "line 1"},
        {"a bad value, the others kept", file("muted=yes\nvolume=250\nscale=2\n"),
         with([](choices &c) {
             c.muted = true;
             c.scale = scale_choice{scale_choice::whole, 2};
         }),
         "line 2 'volume=250' needs 0 to 100"},
        {"half-written: the last line cut", file("fullscreen=yes\nmuted=yes\nvolu"),
         with([](choices &c) {
             c.fullscreen = true;
             c.muted = true;
         }),
         "line 3 'volu'"},
        {"several bad lines, counted", file("scale=0\nmuted=maybe\nwho=me\n"), defaults,
         "(and 2 more)"},
        {"a place without its other half", file("x=5\n"), defaults, "both x and y"},
        {"a directory in its place", [](const fs::path &path) { fs::create_directory(path); },
         defaults, "not a plain file"},
        {"too large", file(std::string(5000, '#')), defaults, "larger than"},
    };
    for (const read_case &c : cases) {
        // A new folder for each row keeps one row's file or directory from standing in the way of
        // the next, and leaves the "missing" row truly without a file.
        test_support::scratch_directory scratch;
        const fs::path path = scratch.path() / "settings.ini";
        c.make(path);
        choices read;
        std::string problem;
        app::read_settings(path.string(), read, problem);
        EXPECT_EQ(shown(read), shown(c.expected)) << c.what;
        // An empty piece needs its own check: find("") succeeds in any string, so the search below
        // would let an unwanted message through.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.what;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
            EXPECT_EQ(problem.find('\n'), std::string::npos) << c.what << ": one line";
        }
    }
}

// A file as version 1.0 wrote it, kept in fixtures/ as it was: every later
// build reads every setting of it, and writes it back byte for byte.
TEST(SettingsFile, AFileVersion1_0WroteStillReadsAsItWasMeant) {
    // The path is built from the source folder, so the test doesn't depend on the directory it is
    // started in.
    const fs::path fixture =
        fs::path(SKYHURLERS_SOURCE_DIR) / "tests" / "app" / "fixtures" / "settings-1.0.ini";
    choices read;
    std::string problem;
    app::read_settings(fixture.string(), read, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(shown(read), shown(with([](choices &c) {
                  c.fullscreen = true;
                  c.scale = {scale_choice::whole, 3};
                  c.keep_whole = true;
                  c.position = pc::desktop::window_position{40, -12};
                  c.muted = true;
                  c.volume = 35;
              })));
    EXPECT_EQ(app::format_settings(read), test_support::read_whole_file(fixture));
}

TEST(SettingsFile, AnUnreadableFileIsPassedOverWithOneLine) {
    test_support::scratch_directory scratch;
    const fs::path path = scratch.path() / "settings.ini";
    test_support::write_whole_file(path, "muted=yes\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0); // the player may enter, not read
    // File modes don't stop root from reading, so the read runs as an unprivileged user to make
    // mode 0 count even when the tests run as root. Settings and problem come back joined by '|'
    // in one string.
    const std::string result = test_support::as_unprivileged_user([&path] {
        choices read;
        std::string problem;
        app::read_settings(path.string(), read, problem);
        return shown(read) + "|" + problem;
    });
    // The part before the first '|' is the settings text. It must equal the defaults, so muted=yes
    // from the unreadable file has not slipped in.
    EXPECT_EQ(result.substr(0, result.find('|')), shown(choices{}));
    EXPECT_NE(result.find("cannot read"), std::string::npos) << result;
}

TEST(SettingsFile, WrittenWholeAndReadBackTheSame) {
    test_support::scratch_directory scratch;
    // Neither `config` nor `skyhurlers` exists yet, so the write has to create both folders before
    // the file.
    const fs::path path = scratch.path() / "config" / "skyhurlers" / "settings.ini";
    // Picks values a round trip could lose: a scale that is a word, a negative coordinate and a
    // volume of 0.
    const choices values = with([](choices &c) {
        c.fullscreen = true;
        c.scale = scale_choice{scale_choice::fill, 0};
        c.position = pc::desktop::window_position{-3, 7};
        c.volume = 0;
    });
    std::string problem;
    ASSERT_TRUE(app::write_settings(path.string(), values, problem)) << problem;
    choices read;
    app::read_settings(path.string(), read, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(shown(read), shown(values));
    // The mask keeps just the owner, group and other bits. The settings folder must come out as
    // 0700, open to its owner alone.
    EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // Only the file itself is left, no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()),
              1);
}

struct write_case {
    const char *what;
    std::function<void(const fs::path &)> make;
    const char *problem;
};

TEST(SettingsFile, AFileThatMayNotBeReplacedIsLeftAlone) {
    const std::vector<write_case> cases = {
        {"read-only",
         [](const fs::path &path) {
             // On POSIX, replacing a file by rename needs write permission on the folder, not on
             // the file. The folder here is writable, so the file's read-only mode wouldn't by
             // itself stop such a replacement; the write has to refuse.
             test_support::write_whole_file(path, "muted=yes\n");
             fs::permissions(path, fs::perms::owner_read);
         },
         "read-only"},
        {"a directory in its place", [](const fs::path &path) { fs::create_directory(path); },
         "is a folder"},
    };
    for (const write_case &c : cases) {
        test_support::scratch_directory scratch;
        const fs::path folder = scratch.path() / "skyhurlers";
        fs::create_directory(folder);
        const fs::path path = folder / "settings.ini";
        c.make(path);
        // A directory can't be read as text, so a fixed phrase stands for it. The same expression
        // after the write then catches changed contents as well as a directory that became a file.
        const std::string before = fs::is_regular_file(path) ? test_support::read_whole_file(path)
                                                             : std::string("(not a file)");
        std::string problem;
        const bool written = app::write_settings(path.string(), choices{}, problem);
        EXPECT_FALSE(written) << c.what;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        EXPECT_EQ(fs::is_regular_file(path) ? test_support::read_whole_file(path)
                                            : std::string("(not a file)"),
                  before)
            << c.what;
    }
}

TEST(SettingsFile, AFolderThePlayerMayNotWriteInIsLeftAlone) {
    test_support::scratch_directory scratch;
    const fs::path folder = scratch.path() / "skyhurlers";
    fs::create_directory(folder);
    // The unprivileged user must be able to pass through the scratch folder; otherwise the failure
    // would come from there and not from the settings folder.
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    // Mode 0555 lets the player list and enter the folder but not create anything in it.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::string path = (folder / "settings.ini").string();
    const std::string problem = test_support::as_unprivileged_user([&path] {
        std::string why;
        // A write that wrongly succeeds returns "written", which doesn't contain the expected
        // piece, so the check below fails and shows it.
        return app::write_settings(path, choices{}, why) ? std::string("written") : why;
    });
    EXPECT_NE(problem.find("cannot write in"), std::string::npos) << problem;
    // Also catches a temporary file left behind by the refused write.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(SettingsFile, FoundInTheConfigFolder) {
    // The values are copied into strings before any setenv, which may invalidate the pointers
    // getenv returned. Unset and empty both become "" here.
    const std::string config = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(app::settings_path(), "/x/config/skyhurlers/settings.ini");
    // A relative XDG_CONFIG_HOME is passed over, and the path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/x/home", 1);
    EXPECT_EQ(app::settings_path(), "/x/home/.config/skyhurlers/settings.ini");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // With neither variable set there is no place for the file, and the path is empty.
    EXPECT_EQ(app::settings_path(), "");
    // Puts the environment back for later tests in the same process; a variable that was empty
    // ends up unset.
    config.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    home.empty() ? unsetenv("HOME") : setenv("HOME", home.c_str(), 1);
}

} // namespace
