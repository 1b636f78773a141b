// WebSocket frames as the server speaks them, with no socket: a client's
// frames read and checked (masked, capped, in order, control frames small),
// and the server's made whole, unmasked, ready to share among recipients.
#pragma once

#include "net/protocol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace net {

enum class frame_opcode : std::uint8_t {
    continuation = 0x0,
    text = 0x1,
    binary = 0x2,
    close = 0x8,
    ping = 0x9,
    pong = 0xA
};

// The close codes the server sends.
constexpr std::uint16_t CLOSE_NORMAL = 1000;
constexpr std::uint16_t CLOSE_PROTOCOL_ERROR = 1002;
constexpr std::uint16_t CLOSE_TOO_BIG = 1009;

// A frame to clients, header and payload in one buffer that every recipient shares.
using shared_frame = std::shared_ptr<const bytes>;

shared_frame server_frame(frame_opcode opcode, const std::uint8_t *payload, std::size_t size);
shared_frame close_frame(std::uint16_t code);

// What a client's bytes came to: a whole message, a control frame, or a
// refusal (with the close code to answer it with) after which nothing more is read.
struct frame_event {
    enum class kind { none, binary, text, ping, pong, close, refused };
    kind what = kind::none;
    bytes payload;
    std::uint16_t close_code = 0;
    const char *why = "";
};

class frame_reader {
  public:
    explicit frame_reader(std::size_t message_cap) : message_cap_(message_cap) {}

    // Reads at most one frame from the start of `data`; gives how many bytes
    // it used (0: the frame is not whole yet). A message's event comes with its
    // last fragment; a refusal as soon as its frame's head shows the fault.
    std::size_t next(const std::uint8_t *data, std::size_t size, frame_event &event);

  private:
    std::size_t message_cap_;
    bool in_message_ = false; // a fragmented message has begun
    frame_event::kind message_kind_ = frame_event::kind::none;
    bytes message_;
};

} // namespace net
