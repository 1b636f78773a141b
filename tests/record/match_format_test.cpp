// The match file's bytes: what is written reads back the same, and every kind
// of damaged or hostile file is refused with a reason that names its fault.
#include "record/crc32.h"
#include "record/match_format.h"
#include "record/varint.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using record::match;

// Checks the match encoder and decoder against each other and against bytes built by hand, all in
// memory until the last test, which reads the fuzz folders. The sample match feeds the round trip,
// the truncations and the bit flips. The hostile cases instead join raw fields, usually closed
// with a right checksum, and name a part of the reason expected. A refused input must give a
// reason and, where the tests look at the result, leave no keys behind.
match sample_match() {
    match played;
    played.clock_value = 1994;
    // The codes include both ends of a byte, 0 and 255, and the two keys at 2000 give a gap of
    // zero.
    played.keys = {{120, 'x'}, {900, 'n'}, {905, 'A'}, {2000, 13}, {2000, 255}, {90000, 0}};
    return played;
}

// A file from raw fields, with a correct checksum unless told otherwise.
std::string file_of(const std::string &fields, bool good_checksum = true) {
    // The checksum is taken over the magic as well as the fields.
    std::string bytes = "SKYM" + fields;
    // Flipping the lowest bit makes the sum wrong whatever the fields are.
    std::uint32_t sum = record::crc32(bytes) ^ (good_checksum ? 0u : 1u);
    // The low byte goes first: a sum of 0x11223344 is appended as 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((sum >> shift) & 0xFF);
    }
    return bytes;
}

// Returns the encoded number as a string, so that the cases can join fields with +.
std::string varint(std::uint64_t value) {
    std::string out;
    record::put_varint(out, value);
    return out;
}

// Format 1, game version "1.0", clock value 0.
std::string good_header() { return varint(1) + varint(3) + "1.0" + varint(0); }

TEST(MatchFormat, ReadsBackWhatItWrites) {
    const std::vector<match> matches = [] {
        match empty;
        match negative_clock = sample_match();
        // This is the lowest signed 32-bit value, which also checks that the sign survives.
        negative_clock.clock_value = -2147483648LL;
        match far_clock = sample_match();
        // This lies above 2147483647, so a clock value narrowed to a signed 32-bit integer would
        // not read back the same.
        far_clock.clock_value = 4102444800LL; // 2100
        return std::vector<match>{empty, sample_match(), negative_clock, far_clock};
    }();
    for (const match &played : matches) {
        match read;
        std::string error;
        ASSERT_TRUE(record::decode_match(record::encode_match(played), read, error)) << error;
        EXPECT_EQ(read, played);
    }
}

TEST(MatchFormat, ShortensPausesLongerThanADay) {
    match played;
    played.keys = {{5, 'a'}, {5 + 3 * record::MAX_KEY_GAP_MS, 'b'}};
    match read;
    std::string error;
    ASSERT_TRUE(record::decode_match(record::encode_match(played), read, error)) << error;
    // The pause of three times the limit is cut to one limit, counted from the first key at 5.
    EXPECT_EQ(read.keys[1].at_ms, 5 + record::MAX_KEY_GAP_MS);
}

TEST(MatchFormat, EveryTruncationIsRefusedAndKeepsNothing) {
    const std::string whole = record::encode_match(sample_match());
    // The length stops one short of the whole, so every proper prefix is tried, the empty one
    // included.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // The result starts out filled, so that comparing it with an empty match below proves the
        // decoder cleared it.
        match read = sample_match();
        std::string error;
        EXPECT_FALSE(record::decode_match(whole.substr(0, length), read, error)) << length;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(read, match{}) << length;
    }
}

// A flip may leave every field readable, for instance in a key's code. The checksum must catch it
// then, and a CRC-32 detects any single flipped bit.
TEST(MatchFormat, EveryFlippedBitIsRefused) {
    const std::string whole = record::encode_match(sample_match());
    for (std::size_t bit = 0; bit < whole.size() * 8; ++bit) {
        std::string damaged = whole;
        // Bit 13, for example, is in byte 1 under the mask 1 << 5.
        damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
        match read;
        std::string error;
        EXPECT_FALSE(record::decode_match(damaged, read, error)) << bit;
    }
}

// The bytes are a std::string rather than a C string because some cases contain zero bytes, which
// would end a C string early.
struct hostile_case {
    const char *name;
    std::string bytes;
    std::string reason_part;
};

// A case is shown by its name, not its bytes.
void PrintTo(const hostile_case &c, std::ostream *out) { *out << c.name; }

class HostileMatch : public testing::TestWithParam<hostile_case> {};

TEST_P(HostileMatch, IsRefusedWithItsReason) {
    match read;
    std::string error;
    EXPECT_FALSE(record::decode_match(GetParam().bytes, read, error));
    EXPECT_NE(error.find(GetParam().reason_part), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(read.keys.empty());
}

// A 64-bit number needs at most ten groups of seven bits, and 0xFF says that another byte follows,
// so a number that starts with these ten bytes is too long.
const std::string ten_bytes_of_ff(10, '\xff');

// A right checksum from file_of leaves the bad field as the only fault to report. clock_missing
// and short_checksum are joined by hand, because file_of would add four bytes where the data has
// to run out. The gap of 86400001 ms is one more than a day of 24 * 60 * 60 * 1000. In
// short_checksum the "b" is a literal of its own, since \x01b would be read as a single hex
// escape.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileMatch,
    testing::Values(
        hostile_case{"empty", "", "not a match file"},
        hostile_case{"text", "hello, world\n", "not a match file"},
        hostile_case{"magic_only", "SKYM", "ends inside the format version"},
        hostile_case{"future_format", file_of(varint(2) + varint(3) + "1.0"), "format 2"},
        hostile_case{"format_zero", file_of(varint(0)), "format 0"},
        hostile_case{"overlong_number", file_of(ten_bytes_of_ff + "\x01"), "malformed number"},
        hostile_case{"padded_number", file_of(std::string("\x81\x00", 2)), "malformed number"},
        hostile_case{"empty_version", file_of(varint(1) + varint(0)), "game version of 0"},
        hostile_case{"huge_version", file_of(varint(1) + varint(1u << 30)), "game version of"},
        hostile_case{"version_past_end", file_of(varint(1) + varint(20) + "1.0"), "game version"},
        hostile_case{"unprintable_version", file_of(varint(1) + varint(3) + "1\n0" + varint(0)),
                     "not printable"},
        hostile_case{"clock_missing", "SKYM" + varint(1) + varint(3) + "1.0", "clock value"},
        hostile_case{"absurd_key_count", file_of(good_header() + varint(4000000000u)),
                     "key count of 4000000000"},
        hostile_case{"count_past_end", file_of(good_header() + varint(5) + "a\x01"),
                     "key count of 5"},
        hostile_case{"key_out_of_range",
                     file_of(good_header() + varint(2) + "a\x01" + varint(300) + "\x01"),
                     "key 2 of 2 has code 300"},
        hostile_case{"gap_over_a_day", file_of(good_header() + varint(1) + "a" + varint(86400001)),
                     "key 1 of 1 comes 86400001 ms"},
        hostile_case{"short_checksum",
                     "SKYM" + good_header() + varint(2) + "a\x01" + "b" + "\x01\x02\x03",
                     "checksum"},
        hostile_case{"trailing_bytes", file_of(good_header() + varint(0)) + "junk",
                     "4 bytes after the end"},
        hostile_case{"bad_checksum", file_of(good_header() + varint(0), false), "damaged"},
        hostile_case{"over_a_megabyte", std::string((1 << 20) + 1, 'S'), "more than a match"}),
    [](const testing::TestParamInfo<hostile_case> &param) {
        return std::string(param.param.name);
    });

TEST(MatchFormat, RefusesAnotherGameVersionByName) {
    match played = sample_match();
    // The sample never sets a game version, so this also shows that a new match carries one this
    // build accepts.
    EXPECT_EQ(record::version_refusal(played), "");
    played.game_version = "0.9";
    const std::string refusal = record::version_refusal(played);
    EXPECT_NE(refusal.find("version 0.9"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(record::GAME_VERSION), std::string::npos) << refusal;
}

} // namespace

namespace {

// The fuzzer's seeds and every input that ever found a fault in the reader:
// each is read without harm, and what is accepted is written back the same.
TEST(MatchFormat, FuzzerInputsReadSafely) {
    const std::filesystem::path fuzz = std::filesystem::path(SKYHURLERS_SOURCE_DIR) / "fuzz";
    int accepted = 0;
    for (const char *folder : {"match_corpus", "match_regressions"}) {
        for (const auto &entry : std::filesystem::directory_iterator(fuzz / folder)) {
            // Hidden files in the folders are not inputs.
            if (entry.path().filename().string()[0] == '.') {
                continue;
            }
            const std::string bytes = test_support::read_whole_file(entry.path());
            match read;
            std::string error;
            if (record::decode_match(bytes, read, error)) {
                ++accepted;
                // Equal bytes show that the reader accepts only the spelling the writer uses. A
                // number padded with an extra byte, if accepted, would come back shorter.
                EXPECT_EQ(record::encode_match(read), bytes) << entry.path();
            } else {
                EXPECT_FALSE(error.empty()) << entry.path();
            }
        }
    }
    // Without a minimum the test would also pass if every input were refused.
    EXPECT_GE(accepted, 2) << "the seeds are whole matches";
}

} // namespace
