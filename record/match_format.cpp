// The .skym layout: magic, format, game version, clock value, the keys as
// (code, milliseconds since the key before) pairs of varints, and a CRC-32.
#include "match_format.h"

#include "crc32.h"
#include "varint.h"

#include <cstring>
#include <limits>

namespace record {

namespace {

// The checksum fills the last four bytes and covers everything before them. Writing appends it
// once all fields are in place; reading walks header and keys first and compares it last, so a
// damaged file may be reported as a bad field instead.
constexpr std::size_t CHECKSUM_BYTES = 4;

// Writes the lowest byte first on any machine: 0x11223344 goes out as 44 33 22 11.
void put_u32(std::string &out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// Reads from the highest byte down to undo put_u32's order. Four bytes must exist at `pos`;
// nothing here checks that.
std::uint32_t get_u32(std::string_view bytes, std::size_t pos) {
    std::uint32_t value = 0;
    for (int index = 3; index >= 0; --index) {
        value =
            value << 8 | static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(index)]);
    }
    return value;
}

// Bytes above 127 fail whether char is signed (they are below 32) or unsigned (they are above
// 126).
bool printable(std::string_view text) {
    for (const char c : text) {
        if (c < 32 || c > 126) {
            return false;
        }
    }
    return true;
}

// Walks the fields in order, keeping the first fault as a one-line reason.
class field_reader {
  public:
    explicit field_reader(std::string_view bytes) : bytes_(bytes) {}

    bool varint(const char *field, std::uint64_t &value) {
        return varint(value, [field] { return std::string(field); });
    }

    // `field` names the field, made only when it is needed for a fault.
    template <typename name>
    bool varint(std::uint64_t &value, const name &field) {
        const std::size_t start = pos_;
        switch (get_varint(bytes_, pos_, value)) {
        case varint_read::ok:
            return true;
        case varint_read::truncated:
            return fail("the file ends inside " + field());
        case varint_read::malformed:
            break;
        }
        // Goes back so that the fault names the byte where the number starts.
        pos_ = start;
        return fail("malformed number in " + field());
    }

    // The false result lets a caller report and leave in one statement. The message takes the
    // current position, so call it before skipping past the faulty field.
    bool fail(std::string reason) {
        error_ = std::move(reason) + " (at byte " + std::to_string(pos_) + ")";
        return false;
    }

    std::size_t pos() const { return pos_; }
    // Relies on the position never passing the end, or the subtraction would wrap to a huge
    // number. Since skip does not check, compare with left() first.
    std::size_t left() const { return bytes_.size() - pos_; }
    void skip(std::size_t count) { pos_ += count; }
    const std::string &error() const { return error_; }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::string error_;
};

bool read_header(std::string_view bytes, field_reader &in, match &played) {
    if (bytes.size() < sizeof MAGIC || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) {
        return in.fail("not a match file (it does not start with SKYM)");
    }
    in.skip(sizeof MAGIC);
    std::uint64_t format = 0;
    if (!in.varint("the format version", format)) {
        return false;
    }
    if (format != FORMAT_VERSION) {
        return in.fail("match file format " + std::to_string(format) +
                       ", this program reads format " + std::to_string(FORMAT_VERSION));
    }
    std::uint64_t length = 0;
    if (!in.varint("the game version", length)) {
        return false;
    }
    if (length == 0 || length > MAX_VERSION_LENGTH) {
        return in.fail("a game version of " + std::to_string(length) + " characters (1 to " +
                       std::to_string(MAX_VERSION_LENGTH) + ")");
    }
    // The length comes from the file, so it is checked before the text is cut out and skipped.
    if (in.left() < length) {
        return in.fail("the file ends inside the game version");
    }
    played.game_version.assign(bytes.substr(in.pos(), length));
    if (!printable(played.game_version)) {
        return in.fail("the game version is not printable text");
    }
    in.skip(length);
    std::uint64_t clock = 0;
    if (!in.varint("the clock value", clock)) {
        return false;
    }
    played.clock_value = unzigzag(clock);
    // Matters where long has 32 bits; with a 64-bit long every value passes.
    if (played.clock_value < std::numeric_limits<long>::min() ||
        played.clock_value > std::numeric_limits<long>::max()) {
        return in.fail("a clock value this machine cannot hold");
    }
    return true;
}

bool read_keys(field_reader &in, match &played) {
    std::uint64_t count = 0;
    if (!in.varint("the key count", count)) {
        return false;
    }
    // Each key takes at least two bytes: refuse a count the file cannot hold
    // before making room for it.
    if (count > MAX_KEYS || count > in.left() / 2) {
        return in.fail("a key count of " + std::to_string(count) + " that the file cannot hold");
    }
    // With 10 bytes left, a count of 6 has been refused. The checksum's bytes are included in that
    // bound, so a slightly excessive count can get this far and fails further on.
    played.keys.reserve(count);
    std::int64_t at_ms = 0;
    for (std::uint64_t index = 1; index <= count; ++index) {
        const auto which = [index, count] {
            return "key " + std::to_string(index) + " of " + std::to_string(count);
        };
        std::uint64_t code = 0;
        std::uint64_t gap = 0;
        if (!in.varint(code, which) || !in.varint(gap, which)) {
            return false;
        }
        // Tested at full 64-bit width, before the cast to int could cut a large value down to a
        // valid code.
        if (code > 255) {
            return in.fail(which() + " has code " + std::to_string(code) + " (0 to 255)");
        }
        if (gap > static_cast<std::uint64_t>(MAX_KEY_GAP_MS)) {
            return in.fail(which() + " comes " + std::to_string(gap) +
                           " ms after the one before (at most a day)");
        }
        // The total cannot overflow: MAX_KEYS gaps of a day each come to about 4.3e13 ms.
        at_ms += static_cast<std::int64_t>(gap);
        played.keys.push_back({at_ms, static_cast<int>(code)});
    }
    return true;
}

} // namespace

std::string encode_match(const match &played) {
    std::string out(MAGIC, sizeof MAGIC);
    put_varint(out, FORMAT_VERSION);
    put_varint(out, played.game_version.size());
    out += played.game_version;
    put_varint(out, zigzag(played.clock_value));
    put_varint(out, played.keys.size());
    std::int64_t previous_ms = 0;
    for (const recorded_key &key : played.keys) {
        std::int64_t gap = key.at_ms - previous_ms;
        // Keys at 1000, 900 and 1500 ms get gaps of 1000, 0 and 600, and so read back as 1000,
        // 1000 and 1600.
        gap = gap < 0 ? 0 : gap > MAX_KEY_GAP_MS ? MAX_KEY_GAP_MS : gap;
        put_varint(out, static_cast<std::uint64_t>(key.code & 0xFF));
        put_varint(out, static_cast<std::uint64_t>(gap));
        // Keeps the key's own time, not the clamped one, so a shortened pause does not alter the
        // gaps after it.
        previous_ms = key.at_ms;
    }
    // The checksum is computed before put_u32 appends anything, so it does not cover itself.
    put_u32(out, crc32(out));
    return out;
}

bool decode_match(std::string_view bytes, match &played, std::string &error) {
    played = match{};
    if (bytes.size() > MAX_FILE_BYTES) {
        error = std::to_string(bytes.size()) + " bytes, more than a match file's " +
                std::to_string(MAX_FILE_BYTES);
        return false;
    }
    field_reader in(bytes);
    // Filled apart from `played`, which therefore stays a default match on every failure.
    match read;
    // The order matters: the keys start where read_header leaves the position.
    if (!read_header(bytes, in, read) || !read_keys(in, read)) {
        error = in.error();
        return false;
    }
    if (in.left() < CHECKSUM_BYTES) {
        in.fail("the file ends inside the checksum");
        error = in.error();
        return false;
    }
    if (in.left() > CHECKSUM_BYTES) {
        error = std::to_string(in.left() - CHECKSUM_BYTES) + " bytes after the end of the match";
        return false;
    }
    // Exactly four bytes remain here, as get_u32 needs, and the position is also the length of the
    // checksummed part.
    if (get_u32(bytes, in.pos()) != crc32(bytes.substr(0, in.pos()))) {
        error = "the file is damaged (its checksum does not match)";
        return false;
    }
    played = std::move(read);
    return true;
}

// An empty result means the versions are equal, character for character. decode_match accepts
// other versions, so this is a separate question to ask before a replay.
std::string version_refusal(const match &played) {
    if (played.game_version == GAME_VERSION) {
        return {};
    }
    return "recorded on version " + played.game_version + " of the game, this is version " +
           GAME_VERSION;
}

} // namespace record
