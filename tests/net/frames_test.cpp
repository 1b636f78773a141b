// The server's reading of a client's WebSocket frames, byte by byte, and the
// frames it writes: what a client may send, what closes it, and with which code.
#include "net/websocket/frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using net::frame_event;
using kind = frame_event::kind;

// The longest message the readers here accept. The 40-byte `hello` fits, while two of them joined,
// 80 bytes, do not.
constexpr std::size_t CAP = 64;

// A client's frame: masked unless told otherwise, `first` its first byte
// (FIN, reserved bits, opcode).
net::bytes client_frame(std::uint8_t first, const net::bytes &payload, bool masked = true) {
    net::bytes frame{first};
    const std::size_t size = payload.size();
    const std::uint8_t mask_bit = masked ? 0x80 : 0;
    // Up to 125 the length sits in the second byte beside the mask bit. Above that, 126 stands
    // there and the length follows in two bytes, high byte first. The 8-byte form is not built, so
    // a payload must stay below 65536 bytes.
    if (size < 126) {
        frame.push_back(static_cast<std::uint8_t>(mask_bit | size));
    } else {
        frame.push_back(mask_bit | 126);
        frame.push_back(static_cast<std::uint8_t>(size >> 8));
        frame.push_back(static_cast<std::uint8_t>(size));
    }
    const std::uint8_t mask[4] = {0xA1, 0x02, 0x7F, 0xFE};
    if (masked) {
        // The key stands between the length and the payload, and an unmasked frame has none.
        frame.insert(frame.end(), mask, mask + 4);
    }
    for (std::size_t i = 0; i < size; ++i) {
        // Payload byte i is XORed with key byte i % 4, so the key starts again every four bytes.
        frame.push_back(masked ? static_cast<std::uint8_t>(payload[i] ^ mask[i % 4]) : payload[i]);
    }
    return frame;
}

// Puts frames end to end, as they would follow each other on one connection.
net::bytes joined(const std::vector<net::bytes> &frames) {
    net::bytes all;
    for (const net::bytes &each : frames) {
        all.insert(all.end(), each.begin(), each.end());
    }
    return all;
}

// Every event `bytes` gives, fed in pieces of `step` bytes as a socket might
// deliver them; reading stops at a refusal.
std::vector<frame_event> events_of(const net::bytes &bytes, std::size_t step) {
    // One reader serves the whole stream, since it has to remember a message begun in an earlier
    // fragment. `step` must be above 0 or the loop would not advance.
    net::frame_reader reader(CAP);
    std::vector<frame_event> events;
    net::bytes inbox;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        inbox.insert(inbox.end(), bytes.begin() + static_cast<long>(at),
                     bytes.begin() + static_cast<long>(std::min(at + step, bytes.size())));
        // One piece can complete several frames, so the reader is asked until it takes nothing
        // more.
        for (;;) {
            frame_event event;
            const std::size_t used = reader.next(inbox.data(), inbox.size(), event);
            // Zero means that more bytes are needed; what is in the inbox stays there and the next
            // piece is added to it.
            if (used == 0) {
                break;
            }
            // Bytes can be used up without an event, as when a first fragment arrives and its
            // message is not yet whole.
            if (event.what != kind::none) {
                events.push_back(event);
            }
            if (event.what == kind::refused) {
                return events;
            }
            inbox.erase(inbox.begin(), inbox.begin() + static_cast<long>(used));
        }
    }
    return events;
}

// Each row is fed one byte at a time, three at a time and all at once, and the events must be the
// same: where the socket cuts the stream must not matter.
TEST(Frames, AClientsFramesComeAsWholeMessagesOrAreRefusedWithTheirCode) {
    const net::bytes hello(40, 7);
    const net::bytes first_half(hello.begin(), hello.begin() + 20);
    const net::bytes second_half(hello.begin() + 20, hello.end());
    struct row {
        const char *name;
        net::bytes bytes;
        std::vector<kind> events;
        std::uint16_t close_code; // the refusal's, if the last event is one
    };
    // In the first byte 0x80 is FIN, 0x40 a reserved bit, and the low four bits the opcode: 0
    // continuation, 1 text, 2 binary, 8 close, 9 ping, 10 pong. So 0x02 begins a fragmented
    // message and 0x80 ends it. The 126-byte ping is over CAP too, but must be refused with 1002,
    // so the limit on control frames comes before the cap.
    const std::vector<row> rows = {
        {"a binary message", client_frame(0x82, hello), {kind::binary}, 0},
        {"a text message", client_frame(0x81, hello), {kind::text}, 0},
        {"an empty message", client_frame(0x82, {}), {kind::binary}, 0},
        {"a message in two fragments with a ping between",
         joined({client_frame(0x02, first_half), client_frame(0x89, {1, 2}),
                 client_frame(0x80, second_half)}),
         {kind::ping, kind::binary},
         0},
        {"a pong and a close",
         joined({client_frame(0x8A, {}), client_frame(0x88, {0x03, 0xE8})}),
         {kind::pong, kind::close},
         0},
        {"an unmasked frame", client_frame(0x82, hello, false), {kind::refused}, 1002},
        {"a reserved bit", client_frame(0xC2, hello), {kind::refused}, 1002},
        {"an unknown opcode", client_frame(0x83, hello), {kind::refused}, 1002},
        {"a control frame over 125 bytes",
         client_frame(0x89, net::bytes(126, 0)),
         {kind::refused},
         1002},
        {"a fragmented control frame", client_frame(0x09, {}), {kind::refused}, 1002},
        {"a continuation with no message begun", client_frame(0x80, hello), {kind::refused}, 1002},
        {"a new message inside a fragmented one",
         joined({client_frame(0x02, first_half), client_frame(0x82, second_half)}),
         {kind::refused},
         1002},
        {"a message over the cap",
         client_frame(0x82, net::bytes(CAP + 1, 0)),
         {kind::refused},
         1009},
        {"fragments together over the cap",
         joined({client_frame(0x02, hello), client_frame(0x80, hello)}),
         {kind::refused},
         1009},
        {"a 64-bit length", {0x82, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x41}, {kind::refused}, 1009},
    };
    for (const row &each : rows) {
        for (const std::size_t step : {std::size_t{1}, std::size_t{3}, each.bytes.size()}) {
            SCOPED_TRACE(std::string(each.name) + ", in pieces of " + std::to_string(step));
            const std::vector<frame_event> events = events_of(each.bytes, step);
            std::vector<kind> kinds;
            for (const frame_event &event : events) {
                kinds.push_back(event.what);
            }
            EXPECT_EQ(kinds, each.events);
            if (!events.empty() && events.back().what == kind::refused) {
                EXPECT_EQ(events.back().close_code, each.close_code);
            }
            for (const frame_event &event : events) {
                if (event.what == kind::binary || event.what == kind::text) {
                    // A row's length tells which payload to expect: an empty masked frame takes 6
                    // bytes, and a row with `hello` takes more than 10. A new row that yields a
                    // message must carry `hello` or nothing.
                    EXPECT_EQ(event.payload, each.bytes.size() > 10 ? hello : net::bytes{});
                }
            }
        }
    }
}

// A frame's head that shows it too large is refused at once, before a
// payload that may never come.
TEST(Frames, ATooLargeFrameIsRefusedFromItsHeadAlone) {
    net::frame_reader reader(CAP);
    // 0xFE is the mask bit plus 126, and the length that follows is 0x1000, or 4096, against a cap
    // of 64. Neither key nor payload is supplied.
    const std::uint8_t head[] = {0x82, 0xFE, 0x10, 0x00};
    frame_event event;
    // A refusal counts as used bytes; 0 would tell the caller to go on waiting for more.
    EXPECT_GT(reader.next(head, sizeof head, event), 0U);
    EXPECT_EQ(event.what, kind::refused);
    EXPECT_EQ(event.close_code, net::CLOSE_TOO_BIG);
}

TEST(Frames, TheServersFramesAreUnmaskedWithTheShortestLength) {
    // The sizes lie on either side of each change of length form: one byte up to 125, two more up
    // to 65535, then eight. No second byte has its high bit set, which is what unmasked means.
    const struct {
        std::size_t size;
        net::bytes head;
    } rows[] = {
        {0, {0x82, 0}},
        {125, {0x82, 125}},
        {126, {0x82, 126, 0, 126}},
        {65535, {0x82, 126, 0xFF, 0xFF}},
        {65536, {0x82, 127, 0, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const auto &row : rows) {
        const net::bytes payload(row.size, 0x5A);
        const net::shared_frame frame =
            net::server_frame(net::frame_opcode::binary, payload.data(), payload.size());
        // The slices below would run past the end of a shorter frame, so a wrong size stops the
        // test.
        ASSERT_EQ(frame->size(), row.head.size() + row.size);
        EXPECT_EQ(net::bytes(frame->begin(), frame->begin() + static_cast<long>(row.head.size())),
                  row.head);
        EXPECT_EQ(net::bytes(frame->begin() + static_cast<long>(row.head.size()), frame->end()),
                  payload);
    }
    // 0x88 is a final close frame with a payload of 2 bytes, the code 1009 as 0x03F1, high byte
    // first.
    EXPECT_EQ(*net::close_frame(net::CLOSE_TOO_BIG), (net::bytes{0x88, 2, 0x03, 0xF1}));
}

} // namespace
