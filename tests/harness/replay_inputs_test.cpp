// Every input the fuzzer starts from (fuzz/corpus/) and every input that ever
// found a fault (fuzz/regressions/), played again through the fuzzer's own
// player: each must end without a sanitizer report and without a flight
// longer than the frame cap; the seeds must play the game to its end.
#include "fuzz/play_keys.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using test_support::read_whole_file;

std::vector<std::filesystem::path> inputs_in(const char *folder) {
    std::vector<std::filesystem::path> found;
    const std::filesystem::path path = std::filesystem::path(SKYHURLERS_SOURCE_DIR) / folder;
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(path, ignored)) {
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::filesystem::path> all_inputs() {
    std::vector<std::filesystem::path> found = inputs_in("fuzz/corpus");
    const std::vector<std::filesystem::path> regressions = inputs_in("fuzz/regressions");
    found.insert(found.end(), regressions.begin(), regressions.end());
    return found;
}

std::string test_name(const testing::TestParamInfo<std::filesystem::path> &info) {
    std::string name =
        info.param.parent_path().filename().string() + "_" + info.param.filename().string();
    for (char &c : name) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain) {
            c = '_';
        }
    }
    return name;
}

class ReplayInput : public testing::TestWithParam<std::filesystem::path> {};

TEST_P(ReplayInput, PlaysToItsEndWithinTheFrameCap) {
    const std::string bytes = read_whole_file(GetParam());
    test_support::scratch_directory place;
    std::filesystem::copy_file(test_support::repository_rules(), place.path() / "rules.txt");
    place.enter();

    const play_result result =
        play_keys(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());

    EXPECT_FALSE(outlasted_flight_cap(result))
        << "the game ran " << result.longest_wait_ms << " ms without reading a key";
    EXPECT_FALSE(result.budget_spent) << "the input is too long to replay quickly";
    if (GetParam().parent_path().filename() == "corpus") {
        // A seed that stops early would leave the fuzzer in a rut.
        EXPECT_EQ(result.end, pc::run_end::returned) << "the seed's keys ran out";
    }
}

INSTANTIATE_TEST_SUITE_P(FuzzInputs, ReplayInput, testing::ValuesIn(all_inputs()), test_name);

} // namespace
