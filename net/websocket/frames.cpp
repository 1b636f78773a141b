// The frame format of RFC 6455, section 5, with no extension: the reserved
// bits are always clear, and every client frame is masked.
#include "frames.h"

namespace net {

namespace {

// The longest length that fits the header's second byte, as 126 and 127 there announce a wider
// length field.
constexpr std::size_t CONTROL_CAP = 125;

std::size_t refuse(frame_event &event, std::uint16_t code, const char *why) {
    event.what = frame_event::kind::refused;
    event.close_code = code;
    event.why = why;
    return 1; // any count above 0: nothing after a refusal is read
}

} // namespace

shared_frame server_frame(frame_opcode opcode, const std::uint8_t *payload, std::size_t size) {
    auto frame = std::make_shared<bytes>();
    // The longest header is 2 bytes plus an 8-byte length; a server's frame carries no mask key.
    frame->reserve(size + 10);
    // The top bit marks a final frame, so each message goes out whole in one frame.
    frame->push_back(static_cast<std::uint8_t>(0x80 | static_cast<std::uint8_t>(opcode)));
    // The shortest length form is chosen, high byte first. A size of 125 is one byte, 300 becomes
    // 126, 1, 44, and 65536 takes 127 and eight bytes.
    if (size < 126) {
        frame->push_back(static_cast<std::uint8_t>(size));
    } else if (size < 65536) {
        frame->push_back(126);
        frame->push_back(static_cast<std::uint8_t>(size >> 8));
        frame->push_back(static_cast<std::uint8_t>(size));
    } else {
        frame->push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame->push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(size) >> shift));
        }
    }
    frame->insert(frame->end(), payload, payload + size);
    return frame;
}

shared_frame close_frame(std::uint16_t code) {
    // High byte first: 1000 is sent as 3, 232.
    const std::uint8_t payload[2] = {static_cast<std::uint8_t>(code >> 8),
                                     static_cast<std::uint8_t>(code)};
    return server_frame(frame_opcode::close, payload, sizeof payload);
}

// Takes at most one frame from the front of data and returns the bytes used. Zero means the frame
// is incomplete and nothing was kept, so the caller must offer the same bytes again with more
// behind them. A positive count with kind none is a fragment whose message is unfinished.
std::size_t frame_reader::next(const std::uint8_t *data, std::size_t size, frame_event &event) {
    event.what = frame_event::kind::none;
    if (size < 2) {
        return 0;
    }
    const bool fin = (data[0] & 0x80) != 0;
    const int opcode = data[0] & 0x0F;
    if ((data[0] & 0x70) != 0) {
        return refuse(event, CLOSE_PROTOCOL_ERROR, "a reserved bit is set");
    }
    if ((data[1] & 0x80) == 0) {
        return refuse(event, CLOSE_PROTOCOL_ERROR, "a client's frame is not masked");
    }
    const bool control = (opcode & 0x8) != 0;
    const bool known = opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA);
    if (!known) {
        return refuse(event, CLOSE_PROTOCOL_ERROR, "an unknown opcode");
    }
    std::uint64_t length = data[1] & 0x7F;
    std::size_t header = 2;
    if (length == 126 || length == 127) {
        const std::size_t wide = length == 126 ? 2 : 8;
        if (size < 2 + wide) {
            return 0;
        }
        length = 0;
        for (std::size_t i = 0; i < wide; ++i) {
            length = length << 8 | data[2 + i];
        }
        header += wide;
    }
    // Control frames may come between a message's fragments, so they skip the order check below
    // and leave message_ untouched.
    if (control && (!fin || length > CONTROL_CAP)) {
        return refuse(event, CLOSE_PROTOCOL_ERROR, "a fragmented or long control frame");
    }
    if (!control) {
        // A continuation (opcode 0) needs a message under way, and a text or binary frame needs
        // none.
        if ((opcode == 0) != in_message_) {
            return refuse(event, CLOSE_PROTOCOL_ERROR, "a message's fragments out of order");
        }
        // Subtracts instead of adding, since a 64-bit length could wrap a sum. Stored bytes never
        // exceed the cap, so the difference cannot wrap: with a cap of 100 and 60 stored, 41 is
        // refused, before its payload has arrived.
        if (length > message_cap_ - message_.size()) {
            return refuse(event, CLOSE_TOO_BIG, "too large a message");
        }
    }
    header += 4;
    if (size < header + length) {
        return 0;
    }
    const std::uint8_t *mask = data + header - 4;
    const std::uint8_t *payload = data + header;
    const auto count = static_cast<std::size_t>(length);
    bytes &into = control ? event.payload : message_;
    if (control) {
        into.clear();
    }
    const std::size_t at = into.size();
    into.resize(at + count);
    for (std::size_t i = 0; i < count; ++i) {
        // The mask index starts again at 0 in each frame, whatever the message already holds.
        into[at + i] = static_cast<std::uint8_t>(payload[i] ^ mask[i % 4]);
    }
    if (control) {
        event.what = opcode == 0x8   ? frame_event::kind::close
                     : opcode == 0x9 ? frame_event::kind::ping
                                     : frame_event::kind::pong;
    } else {
        // Continuations carry no kind of their own, so the first frame's is remembered.
        if (opcode != 0) {
            message_kind_ = opcode == 0x1 ? frame_event::kind::text : frame_event::kind::binary;
        }
        in_message_ = !fin;
        if (fin) {
            event.what = message_kind_;
            event.payload.swap(message_);
            // The swap left the event's former payload here; uncleared, it would begin the next
            // message.
            message_.clear();
        }
    }
    return header + count;
}

} // namespace net
