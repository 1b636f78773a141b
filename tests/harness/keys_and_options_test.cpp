// The harness's command line read in-process: the escapes of --keys and the
// options that fill each setting.
#include "harness/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// `text` is what is typed on the command line, `keys` the bytes it must decode to.
struct keys_case {
    std::string text;
    std::string keys;
};

class KeysEscapes : public testing::TestWithParam<keys_case> {};

TEST_P(KeysEscapes, GiveTheirKeyCodes) {
    std::string keys;
    std::string error;
    ASSERT_TRUE(harness::decode_keys(GetParam().text, keys, error)) << error;
    EXPECT_EQ(keys, GetParam().keys);
}

// Exactly two hex digits belong to \x, in either case of letter, so \x414 is "A" followed by a
// plain "4". A doubled backslash is used up as a pair, which leaves the r of \\r an ordinary
// letter. The zero byte needs the s suffix, or the expected string would be empty.
INSTANTIATE_TEST_SUITE_P(
    EveryEscape, KeysEscapes,
    testing::Values(keys_case{"", ""}, keys_case{"n60 45", "n60 45"},
                    keys_case{R"(Ada\r)", "Ada\r"}, keys_case{R"(ab\bc)", "ab\bc"},
                    keys_case{R"(\e)", "\x1b"}, keys_case{R"(\t)", "\t"}, keys_case{R"(\\)", "\\"},
                    keys_case{R"(\\r)", "\\r"}, keys_case{R"(\x00)", "\0"s},
                    keys_case{R"(\x1B\x1b)", "\x1b\x1b"}, keys_case{R"(\xff\xC8)", "\xff\xc8"},
                    keys_case{R"(\x414)", "A4"}, keys_case{R"(y\r\rn)", "y\r\rn"}));

// The cases cover a backslash at the end, letters that are no escape, among them \n and the
// capital \E, and \x with too few digits or a wrong first or second one.
TEST(KeysEscapes, AnythingElseAfterABackslashIsAnError) {
    for (const std::string bad : {R"(\)", R"(ab\)", R"(\n)", R"(\q)", R"(\0)", R"(\x)", R"(\x4)",
                                  R"(\xg1)", R"(\x1g)", R"(\ )", R"(\")", R"(\E)"}) {
        std::string keys;
        std::string error;
        EXPECT_FALSE(harness::decode_keys(bad, keys, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        // The message has to fit on one line of standard error.
        EXPECT_EQ(error.find('\n'), std::string::npos) << bad;
    }
}

TEST(HarnessOptions, EachOptionFillsItsSetting) {
    harness::harness_options options;
    std::string error;
    ASSERT_TRUE(harness::parse_options(
        {"--time", "-7", "--keys", "", "--trace", "-", "--screenshot", "t.png", "--snap", "snaps"},
        options, error))
        << error;
    // A value may begin with a minus sign without being taken for an option.
    EXPECT_EQ(options.time_value, -7L);
    // Empty keys that were given count as set, unlike keys that were not given.
    EXPECT_EQ(options.keys, "");
    EXPECT_FALSE(options.keys_file.has_value());
    EXPECT_EQ(options.trace_path, "-");
    EXPECT_EQ(options.screenshot_path, "t.png");
    EXPECT_EQ(options.snap_dir, "snaps");
    EXPECT_FALSE(options.replay_path.has_value());
    EXPECT_FALSE(options.help);

    // The same object is passed again on purpose: each parse must clear what the last one set, so
    // `keys` is unset here although the first call filled it.
    ASSERT_TRUE(harness::parse_options({"--keys-file", "k.bin", "--time", "1994"}, options, error));
    EXPECT_EQ(options.keys_file, "k.bin");
    EXPECT_EQ(options.time_value, 1994L);
    EXPECT_FALSE(options.keys.has_value());

    ASSERT_TRUE(
        harness::parse_options({"--replay", "run.trace", "--screenshot", "r.png"}, options, error));
    EXPECT_EQ(options.replay_path, "run.trace");
    EXPECT_FALSE(options.time_value.has_value());

    // No arguments at all is a valid command line and leaves the settings unset.
    ASSERT_TRUE(harness::parse_options({}, options, error));
    EXPECT_FALSE(options.time_value.has_value());
    EXPECT_FALSE(options.keys.has_value());
}

} // namespace
