// The matches the desktop keeps by itself: every one played is kept, even when
// several end in the same second, and only the newest ten stay.
#include "app/kept_matches.h"
#include "record/match_file.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> kept_names(const std::filesystem::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(KeptMatches, MatchesEndingInOneSecondAreAllKeptAndTheOldestGo) {
    test_support::scratch_directory state;
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    std::vector<std::string> paths;
    for (int played = 0; played < 12; ++played) {
        record::match match;
        match.clock_value = played;
        match.keys = {{0, 'x'}};
        std::string path;
        std::string error;
        ASSERT_TRUE(app::keep_match(match, path, error)) << error;
        paths.push_back(path);
    }
    ::unsetenv("XDG_STATE_HOME");
    const std::vector<std::string> names = kept_names(state.path() / "skyhurlers");
    ASSERT_EQ(names.size(), static_cast<std::size_t>(app::KEPT_MATCHES));
    // The ten left are the last ten played, in the order they were played.
    for (std::size_t i = 0; i < names.size(); ++i) {
        record::match read;
        std::string error;
        ASSERT_TRUE(
            record::load_match((state.path() / "skyhurlers" / names[i]).string(), read, error))
            << error;
        EXPECT_EQ(read.clock_value, static_cast<std::int64_t>(i + 2)) << names[i];
    }
}

} // namespace
