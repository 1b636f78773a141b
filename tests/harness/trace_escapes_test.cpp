// The quoted strings of the trace: every byte written with its escape, and
// read back to the same bytes by the replay.
#include "platform/trace.h"
#include "platform/trace_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Raw bytes and the exact text they must turn into, surrounding quotes included.
struct quoting_case {
    std::string bytes;
    std::string quoted;
};

class TraceQuoting : public testing::TestWithParam<quoting_case> {};

TEST_P(TraceQuoting, WritesEachByteWithItsEscapeAndReadsItBack) {
    const quoting_case &c = GetParam();
    std::string written;
    pc::append_quoted(written, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(written, c.quoted);

    // unquote starts at `pos` and moves it past the closing quote, so at the end it must equal the
    // length of the text.
    std::size_t pos = 0;
    std::string read;
    ASSERT_TRUE(pc::unquote(written, pos, read));
    EXPECT_EQ(read, c.bytes);
    EXPECT_EQ(pos, written.size());
}

using namespace std::string_literals;

// Cases holding a zero byte need the s suffix; as plain literals they would be cut at the zero,
// and "\0" would become the empty string.
INSTANTIATE_TEST_SUITE_P(
    EveryEscapeClass, TraceQuoting,
    testing::Values(quoting_case{"", R"("")"}, quoting_case{"Play again? ", R"("Play again? ")"},
                    quoting_case{" ~09AZaz!", R"(" ~09AZaz!")"},
                    quoting_case{"back\\slash", R"("back\\slash")"},
                    quoting_case{"say \"hi\"", R"("say \"hi\"")"},
                    quoting_case{"\n\r\b\t", R"("\n\r\b\t")"}, quoting_case{"\0"s, R"("\x00")"},
                    quoting_case{"\x1f", R"("\x1f")"}, quoting_case{"\x1b", R"("\x1b")"},
                    quoting_case{"\x07\x0b\x0c", R"("\x07\x0b\x0c")"},
                    quoting_case{"\x7f", R"("\x7f")"}, quoting_case{"\xc8", R"("\xc8")"},
                    quoting_case{"\xff", R"("\xff")"}, quoting_case{"a\0b"s, R"("a\x00b")"}));

TEST(TraceQuoting, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never reach 256.
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    std::string written;
    pc::append_quoted(written, all.data(), all.size());
    // The written form must be printable ASCII, 32 to 126. The cast matters where char is signed:
    // 0xc8 would otherwise compare as negative.
    for (const char c : written) {
        EXPECT_GE(static_cast<unsigned char>(c), 32);
        EXPECT_LE(static_cast<unsigned char>(c), 126);
    }
    std::size_t pos = 0;
    std::string read;
    ASSERT_TRUE(pc::unquote(written, pos, read));
    EXPECT_EQ(read, all);
}

TEST(TraceQuoting, ReadingStopsAfterTheClosingQuote) {
    const std::string line = R"(fopen "rules.txt" "r" ok)";
    // "fopen " fills positions 0 to 5, so 6 is the opening quote, where unquote expects to start.
    std::size_t pos = 6;
    std::string read;
    ASSERT_TRUE(pc::unquote(line, pos, read));
    EXPECT_EQ(read, "rules.txt");
    // The space after the closing quote is left for the caller to read.
    EXPECT_EQ(line.substr(pos), R"( "r" ok)");
}

TEST(TraceQuoting, MalformedStringsAreRefused) {
    // Covers a missing opening or closing quote, an unknown escape, and \x with fewer than two hex
    // digits. In "abc\" the last quote is escaped, so the string is never closed.
    for (const std::string bad : {R"(abc")", R"("abc)", R"(")", R"("\q")", R"("\x1")", R"("\xg0")",
                                  R"("\x")", R"("abc\")", R"("\)"}) {
        std::size_t pos = 0;
        std::string read;
        EXPECT_FALSE(pc::unquote(bad, pos, read)) << bad;
    }
}

} // namespace
