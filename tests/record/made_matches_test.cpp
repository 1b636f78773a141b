// Matches as they were made: a match file and the two share links the page
// gives for it (plain, and deflated), kept in fixtures/ as they were written.
// Every later build must read them and play them to the same trace; a new game
// version that cannot is a new version, not a fixture to renew.
#include "record/match_format.h"
#include "support/child_process.h"
#include "support/scratch.h"
#include "support/trace_hash.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

namespace {

const std::filesystem::path FIXTURES =
    std::filesystem::path(SKYHURLERS_SOURCE_DIR) / "tests" / "record" / "fixtures";
// Made on game version 1.0: two shots and an abandoned fall, at 120 ms a key.
constexpr const char *MATCH = "two-shots-1.0";
constexpr const char *TRACE_HASH = "009ca5056f7d5acc";

// The bytes of base64url text without padding; empty for anything else.
std::string from_base64url(const std::string &text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string bytes;
    unsigned bits = 0;
    int held = 0;
    for (const char c : text) {
        const std::size_t value = digits.find(c);
        if (value == std::string::npos) {
            return {};
        }
        bits = (bits << 6) | static_cast<unsigned>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return bytes;
}

std::string inflate_raw(const std::string &packed) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        return {};
    }
    std::string out(1 << 16, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

// The match in a link's fragment, "#match=TEXT" or "#match=z.TEXT".
std::string match_of_link(std::string link) {
    while (!link.empty() && (link.back() == '\n' || link.back() == '\r')) {
        link.pop_back();
    }
    const std::string head = "#match=";
    if (link.rfind(head, 0) != 0) {
        return {};
    }
    const std::string text = link.substr(head.size());
    return text.rfind("z.", 0) == 0 ? inflate_raw(from_base64url(text.substr(2)))
                                    : from_base64url(text);
}

TEST(MadeMatches, TheFileAndItsLinksHoldTheSameMatchOfThisVersion) {
    const std::string file =
        test_support::read_whole_file(FIXTURES / (std::string(MATCH) + ".skym"));
    for (const char *link : {".link", ".deflated.link"}) {
        const std::string bytes =
            match_of_link(test_support::read_whole_file(FIXTURES / (std::string(MATCH) + link)));
        EXPECT_TRUE(bytes == file) << link;
    }
    record::match played;
    std::string error;
    ASSERT_TRUE(record::decode_match(file, played, error)) << error;
    EXPECT_EQ(record::version_refusal(played), "");
}

TEST(MadeMatches, TheFilePlaysToTheTraceItGaveWhenItWasMade) {
    test_support::scratch_directory place;
    std::filesystem::copy_file(test_support::repository_rules(), place.path() / "rules.txt");
    std::filesystem::copy_file(FIXTURES / (std::string(MATCH) + ".skym"), place.path() / "m.skym");
    const test_support::child_result result =
        test_support::run_headless_binary({"--match", "m.skym", "--trace", "-"}, place.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(result.out.size() - 11), "end return\n");
    EXPECT_EQ(test_support::trace_hash(result.out), TRACE_HASH);
}

} // namespace
