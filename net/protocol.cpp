// Writing and reading the messages: a type byte, then big-endian fields.
#include "protocol.h"

#include "codes.h"

#include <algorithm>

namespace net {

namespace {

// Translates messages between structs and bytes, in both directions of a connection. Encoding
// visits the message variant and chains fields onto a writer; decoding checks the size cap, reads
// the type byte, and lets a reader fetch the fields in the same order. A reader remembers running
// short instead of stopping, so fields are read first and judged afterwards, and finished accepts
// only a message used up to its last byte. Refusals return nullopt with the reason in why. KEY and
// BYE occur in both directions, and a KEY's fields differ between them, so the receiver must call
// the decoder for its side.
enum type : std::uint8_t {
    HELLO = 1,
    WELCOME = 2,
    KEY = 3,
    DIGEST = 4,
    BYE = 5,
    ERROR = 6,
    STATUS = 7,
    AGREED = 8,
};

// The seats of a key that was played: a key must come from some seat, while the seats field of a
// hello, welcome or status is only checked against the upper bound.
bool valid_seats(std::uint8_t seats) { return seats >= SEAT_1 && seats <= BOTH_SEATS; }

// Builds one message by chaining. Each call returns the writer itself, so the fields land in the
// order they are written in the chain.
class writer {
  public:
    explicit writer(std::uint8_t kind) { out_.push_back(kind); }
    writer &u8(std::uint8_t value) {
        out_.push_back(value);
        return *this;
    }
    // High byte first: 0x1234 is sent as 12 34. The wider forms are built from this one, so they
    // keep the same order.
    writer &u16(std::uint16_t value) { return u8(value >> 8).u8(value & 0xFF); }
    writer &u32(std::uint32_t value) { return u16(value >> 16).u16(value & 0xFFFF); }
    writer &u64(std::uint64_t value) {
        return u32(static_cast<std::uint32_t>(value >> 32)).u32(value & 0xFFFFFFFFu);
    }
    // A length byte, then the text.
    writer &text(const std::string &value) {
        // One byte holds the length, so the text may have at most 255 bytes; a code has at most 12
        // + 4 = 16.
        u8(static_cast<std::uint8_t>(value.size()));
        out_.insert(out_.end(), value.begin(), value.end());
        return *this;
    }
    writer &raw(const bytes &value) {
        out_.insert(out_.end(), value.begin(), value.end());
        return *this;
    }
    // Moves the bytes out, so this is the last call on a writer.
    bytes take() { return std::move(out_); }

  private:
    bytes out_;
};

// Reads fields in order; any read past the end marks the message short.
class reader {
  public:
    reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool ran_short() const { return short_read_; }
    // The flag is needed as well as the position: a failed u8 leaves at_ equal to size_, which
    // alone would look like a complete message.
    bool at_end() const { return at_ == size_ && !short_read_; }
    // at_ never passes size_, so this subtraction cannot wrap.
    std::size_t left() const { return size_ - at_; }
    std::uint8_t u8() {
        // A missing byte reads as 0 and nothing moves, so a caller may read several fields and
        // test ran_short once.
        if (at_ >= size_) {
            short_read_ = true;
            return 0;
        }
        return data_[at_++];
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>((u8() << 8) | u8()); }
    std::uint32_t u32() {
        // The high half has its own statement so that it is read before the low half.
        const std::uint32_t high = u16();
        return (high << 16) | u16();
    }
    std::uint64_t u64() {
        const std::uint64_t high = u32();
        return (high << 32) | u32();
    }
    std::string text() {
        const std::size_t length = u8();
        const char *start = reinterpret_cast<const char *>(take(length));
        // After any short read the text is empty, even if its own bytes were present.
        return short_read_ ? std::string() : std::string(start, length);
    }
    const std::uint8_t *take(std::size_t count) {
        // Compared with what is left, since at_ + count could overflow for a huge count. On
        // failure the pointer returned must not be read through.
        if (count > left()) {
            short_read_ = true;
            return data_ + at_;
        }
        const std::uint8_t *start = data_ + at_;
        at_ += count;
        return start;
    }

  private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool short_read_ = false;
};

bool printable_line(const std::string &text) {
    for (const char letter : text) {
        // Bytes from 0x80 up are refused whether char is signed or not: as negative numbers they
        // fall below 0x20, as positive ones above 0x7E.
        if (letter < 0x20 || letter > 0x7E) {
            return false;
        }
    }
    return true;
}

// The last step of decoding. A client's KEY of three bytes leaves one unread and is "a long key
// message"; one of a single byte is "a short key message".
template <typename Message>
std::optional<Message> finished(const reader &in, Message message, std::string &why,
                                const char *name) {
    if (!in.at_end()) {
        why = std::string(in.ran_short() ? "a short " : "a long ") + name + " message";
        return std::nullopt;
    }
    return message;
}

// Message appears only in the return type, so callers have to name it; why is set and the empty
// result returned in one statement.
template <typename Message>
std::optional<Message> refused(std::string &why, std::string reason) {
    why = std::move(reason);
    return std::nullopt;
}

std::optional<client_message> read_hello(reader &in, std::string &why) {
    hello message;
    message.protocol = in.u16();
    message.game = in.u16();
    // The version is tested only when both fields arrived. This return skips finished on purpose,
    // because the rest of another version's hello may have any layout.
    if (!in.ran_short() && message.protocol != PROTOCOL_VERSION) {
        // Another version's hello: only its versions are read, so the
        // sequencer can say in words which side is older.
        return message;
    }
    // Kept as a plain number until its range is checked, so the enum never holds an unknown role.
    const std::uint8_t wanted = in.u8();
    message.code = in.text();
    message.token = in.u64();
    message.seats = in.u8();
    if (in.ran_short()) {
        return refused<client_message>(why, "a short hello message");
    }
    if (wanted > static_cast<std::uint8_t>(role::watch)) {
        return refused<client_message>(why, "a hello with an unknown role");
    }
    // A hello may name no seats at all; a watcher must name none.
    if (message.seats > BOTH_SEATS ||
        (wanted == static_cast<std::uint8_t>(role::watch) && message.seats != 0)) {
        return refused<client_message>(why, "a hello that asks for seats a room has not");
    }
    message.wanted = static_cast<role>(wanted);
    const bool needs_code = message.wanted != role::create;
    // Joining and watching need a code, creating must not bring one. well_formed_code takes
    // capitals only and no dashes, so a typed code goes through normal_code before it is sent.
    if (needs_code ? !well_formed_code(message.code) : !message.code.empty()) {
        return refused<client_message>(why, needs_code ? "a hello with a malformed code"
                                                       : "a hello that creates and gives a code");
    }
    return finished<client_message>(in, message, why, "hello");
}

std::optional<server_message> read_welcome(reader &in, std::string &why) {
    welcome message;
    const std::uint8_t granted = in.u8();
    message.seats = in.u8();
    message.clock_value = in.u32();
    message.join_code = in.text();
    message.watch_code = in.text();
    message.your_keys = in.u32();
    const std::uint32_t length = in.u32();
    if (in.ran_short()) {
        return refused<server_message>(why, "a short welcome message");
    }
    // The role create can be asked for but not granted; a welcome says join or watch.
    if (granted != static_cast<std::uint8_t>(role::join) &&
        granted != static_cast<std::uint8_t>(role::watch)) {
        return refused<server_message>(why, "a welcome with an unknown role");
    }
    message.granted = static_cast<role>(granted);
    const bool player = message.granted == role::join;
    // The watch code is required for both roles. The join code is required for a player and must
    // be empty for a watcher, who thus never learns it from here.
    if (!well_formed_code(message.watch_code) ||
        (player ? !well_formed_code(message.join_code) : !message.join_code.empty())) {
        return refused<server_message>(why, "a welcome with a malformed code");
    }
    if (message.seats > BOTH_SEATS || (!player && message.seats != 0)) {
        return refused<server_message>(why, "a welcome with seats a room has not");
    }
    // Each key takes two bytes, one in the log and one in the seats after it, so a length of 3
    // needs exactly 6 bytes left. Checking this first bounds the copies below and means that
    // neither take can run short.
    if (length > LOG_CAP || 2 * std::size_t{length} != in.left()) {
        return refused<server_message>(why, "a welcome whose log length is wrong");
    }
    // This client's keys are part of the log, so they cannot outnumber it, and a watcher has none.
    if (message.your_keys > length || (!player && message.your_keys != 0)) {
        return refused<server_message>(why, "a welcome with more of this client's keys than keys");
    }
    const std::uint8_t *log = in.take(length);
    message.log.assign(log, log + length);
    const std::uint8_t *seats = in.take(length);
    message.log_seats.assign(seats, seats + length);
    // log_seats[i] is the seat that played log[i], so every entry needs a valid seat.
    if (!std::all_of(message.log_seats.begin(), message.log_seats.end(), valid_seats)) {
        return refused<server_message>(why, "a welcome with a key from no seat");
    }
    return finished<server_message>(in, message, why, "welcome");
}

std::optional<server_message> read_error(reader &in, std::string &why) {
    error message;
    const std::uint8_t reason = in.u8();
    message.text = in.text();
    if (in.ran_short()) {
        return refused<server_message>(why, "a short error message");
    }
    // Zero is not a reason, and reasons run up to LAST_FAULT. The test comes before the cast to
    // fault below.
    if (reason == 0 || reason > LAST_FAULT) {
        return refused<server_message>(why, "an error with an unknown reason");
    }
    if (message.text.size() > ERROR_TEXT_CAP || !printable_line(message.text)) {
        return refused<server_message>(why, "an error whose text is not one printable line");
    }
    message.reason = static_cast<fault>(reason);
    return finished<server_message>(in, message, why, "error");
}

} // namespace

// Nothing is validated here: limits are enforced by the decoder on the other side, so a message
// outside them is sent and then refused there.
bytes encode(const client_message &message) {
    struct visitor {
        bytes operator()(const hello &m) const {
            return writer(HELLO)
                .u16(m.protocol)
                .u16(m.game)
                .u8(static_cast<std::uint8_t>(m.wanted))
                .text(m.code)
                .u64(m.token)
                .u8(m.seats)
                .take();
        }
        bytes operator()(const typed_key &m) const { return writer(KEY).u8(m.code).take(); }
        bytes operator()(const digest &m) const {
            return writer(DIGEST).u32(m.position).u64(m.hash).take();
        }
        bytes operator()(const bye &) const { return writer(BYE).take(); }
    };
    // The visitor needs an overload for each type in the variant; a new message type without one
    // does not compile.
    return std::visit(visitor{}, message);
}

bytes encode(const server_message &message) {
    struct visitor {
        // A single length stands for both log and log_seats, so the two must have equal sizes, or
        // read_welcome refuses the message.
        bytes operator()(const welcome &m) const {
            return writer(WELCOME)
                .u8(static_cast<std::uint8_t>(m.granted))
                .u8(m.seats)
                .u32(m.clock_value)
                .text(m.join_code)
                .text(m.watch_code)
                .u32(m.your_keys)
                .u32(static_cast<std::uint32_t>(m.log.size()))
                .raw(m.log)
                .raw(m.log_seats)
                .take();
        }
        // Unlike a client's key, this one carries its position in the log and its seats: 7 bytes
        // with the type, against 2.
        bytes operator()(const sequenced_key &m) const {
            return writer(KEY).u32(m.position).u8(m.code).u8(m.seats).take();
        }
        bytes operator()(const status &m) const {
            return writer(STATUS).u8(m.players).u8(m.watchers).u8(m.seats).take();
        }
        bytes operator()(const agreed_digest &m) const {
            return writer(AGREED).u32(m.position).u64(m.hash).take();
        }
        bytes operator()(const bye &) const { return writer(BYE).take(); }
        bytes operator()(const error &m) const {
            return writer(ERROR).u8(static_cast<std::uint8_t>(m.reason)).text(m.text).take();
        }
    };
    return std::visit(visitor{}, message);
}

std::optional<client_message> decode_client(const std::uint8_t *data, std::size_t size,
                                            std::string &why) {
    // Refused before a single field is read.
    if (size > CLIENT_MESSAGE_CAP) {
        return refused<client_message>(why, "a message over the size cap");
    }
    reader in(data, size);
    const std::uint8_t kind = in.u8();
    if (in.ran_short()) {
        return refused<client_message>(why, "an empty message");
    }
    switch (kind) {
    case HELLO:
        return read_hello(in, why);
    case KEY: {
        // Any byte is accepted as a key code here. A missing one reads as 0, and finished then
        // reports the message as short.
        const typed_key message{in.u8()};
        return finished<client_message>(in, message, why, "key");
    }
    case DIGEST: {
        digest message;
        message.position = in.u32();
        message.hash = in.u64();
        // A digest's position may equal LOG_CAP, the end of a full log. A short message skips this
        // test, so that finished names the real reason and not a half-read position.
        if (!in.ran_short() && message.position > LOG_CAP) {
            return refused<client_message>(why, "a digest past the end of any log");
        }
        return finished<client_message>(in, message, why, "digest");
    }
    case BYE:
        return finished<client_message>(in, bye{}, why, "bye");
    default:
        return refused<client_message>(why, "a message of unknown type");
    }
}

std::optional<server_message> decode_server(const std::uint8_t *data, std::size_t size,
                                            std::string &why) {
    // The server has its own cap, since a welcome carries a whole log.
    if (size > SERVER_MESSAGE_CAP) {
        return refused<server_message>(why, "a message over the size cap");
    }
    reader in(data, size);
    const std::uint8_t kind = in.u8();
    if (in.ran_short()) {
        return refused<server_message>(why, "an empty message");
    }
    switch (kind) {
    case WELCOME:
        return read_welcome(in, why);
    case KEY: {
        sequenced_key message;
        message.position = in.u32();
        message.code = in.u8();
        message.seats = in.u8();
        // A key's position is an index into the log, so LOG_CAP itself is already too high,
        // whereas a digest may have it.
        if (!in.ran_short() && message.position >= LOG_CAP) {
            return refused<server_message>(why, "a key past the end of any log");
        }
        if (!in.ran_short() && !valid_seats(message.seats)) {
            return refused<server_message>(why, "a key from no seat");
        }
        return finished<server_message>(in, message, why, "key");
    }
    case STATUS: {
        status message;
        message.players = in.u8();
        message.watchers = in.u8();
        message.seats = in.u8();
        // Missing counts read as 0 and pass this test, leaving the short message to finished.
        if (message.players > PLAYERS_PER_ROOM || message.watchers > WATCHERS_PER_ROOM ||
            message.seats > BOTH_SEATS) {
            return refused<server_message>(why, "a status with more clients than a room holds");
        }
        return finished<server_message>(in, message, why, "status");
    }
    case AGREED: {
        agreed_digest message;
        message.position = in.u32();
        message.hash = in.u64();
        // The same bound as for the client's digest, so a position accepted from a client is
        // accepted on the way back.
        if (!in.ran_short() && message.position > LOG_CAP) {
            return refused<server_message>(why, "a digest past the end of any log");
        }
        return finished<server_message>(in, message, why, "agreed digest");
    }
    case BYE:
        return finished<server_message>(in, bye{}, why, "bye");
    case ERROR:
        return read_error(in, why);
    default:
        return refused<server_message>(why, "a message of unknown type");
    }
}

} // namespace net
