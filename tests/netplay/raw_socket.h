// A hand-made client for the hostile tests: plain TCP to a loopback port,
// the WebSocket upgrade written out by hand, and frames of any size or content.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace netplay_test {

// Where a connection comes from: another loopback address counts as another
// client for the server's per-address caps.
struct socket_origin {
    std::string from = "127.0.0.1";
    int receive_buffer = 0; // bytes; 0 leaves the system's
};

class raw_socket {
  public:
    explicit raw_socket(unsigned short port, const socket_origin &origin = {}); // to 127.0.0.1
    ~raw_socket();
    raw_socket(const raw_socket &) = delete;
    raw_socket &operator=(const raw_socket &) = delete;

    bool connected() const { return fd_ >= 0; }
    void send_bytes(const std::string &bytes);
    // The upgrade to a WebSocket at `path`; the HTTP status of the answer, 0 if none came.
    // `headers`: more header lines, each ending in \r\n; `host` the Host's value;
    // `early`: bytes sent right behind the request, before its answer.
    int upgrade(const std::string &origin = "", const std::string &path = "/ws",
                const std::string &headers = "", const std::string &host = "",
                const std::string &early = "");
    // One masked frame, as a client sends it: binary unless told otherwise.
    void send_frame(const std::vector<std::uint8_t> &payload, std::uint8_t opcode = 0x2);
    // The payload of the next data frame from the server; nothing once it
    // closed (a close frame or the end of the stream) or `limit` passed.
    std::optional<std::vector<std::uint8_t>> read_frame(std::chrono::milliseconds limit);
    struct any_frame {
        int opcode = 0;
        std::vector<std::uint8_t> payload;
    };
    // The next frame of any kind, a ping or a close too; nothing once the
    // stream ended or `limit` passed.
    std::optional<any_frame> read_any_frame(std::chrono::milliseconds limit);
    // Whatever bytes arrived within `limit`, nothing if none did.
    std::optional<std::string> read_line(std::chrono::milliseconds limit);
    // True once the server has ended the connection, waiting at most `limit`.
    bool closed_within(std::chrono::milliseconds limit);

  private:
    bool fill(std::size_t count, std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    unsigned short port_;
    std::string inbox_;
    bool ended_ = false;
};

} // namespace netplay_test
