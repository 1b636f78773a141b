// The room a command line names: a code is taken as a person may type it (any
// case, dashes or spaces between its groups, in one word or several), and a
// host's address is never split by them.
#include "netplay/network_options.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkOptions, ACodeIsTakenInAnyCaseWithDashesAndSpaces) {
    const std::string code = "ABCDEFGHJKMN";
    const struct {
        std::vector<std::string> arguments;
        const char *host;
    } cases[] = {
        {{"--join", "127.0.0.1:8080", "ABCDEFGHJKMN"}, "127.0.0.1"},
        {{"--join", "127.0.0.1:8080", "abcdefghjkmn"}, "127.0.0.1"},
        {{"--join", "127.0.0.1:8080", "abcd-efgh-jkmn"}, "127.0.0.1"},
        {{"--join", "127.0.0.1:8080", "Abcd efgh Jkmn"}, "127.0.0.1"},
        {{"--watch", "[::1]:8080", "abcd-EFGH jkmn"}, "::1"},
    };
    for (const auto &each : cases) {
        netplay::network_options options;
        bool help = false;
        std::string error;
        ASSERT_TRUE(cli::parse(netplay::room_option_rows(options), each.arguments, help, error))
            << each.arguments[2] << ": " << error;
        ASSERT_TRUE(options.room);
        EXPECT_EQ(options.room->code, code) << each.arguments[2];
        EXPECT_EQ(options.room->host, each.host) << each.arguments[2];
        EXPECT_EQ(options.room->port, 8080) << each.arguments[2];
    }
}

TEST(NetworkOptions, WhatIsNoCodeIsRefusedWithWhatWasTyped) {
    for (const char *typed : {"abcd-efgh", "abcdefghjkmi", "abcd_efgh_jkmn", ""}) {
        netplay::network_options options;
        bool help = false;
        std::string error;
        EXPECT_FALSE(cli::parse(netplay::room_option_rows(options),
                                {"--join", "127.0.0.1:8080", typed}, help, error))
            << typed;
    }
}

} // namespace
