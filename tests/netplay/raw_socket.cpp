// Blocking sends, reads through poll with a deadline, frames per RFC 6455.
#include "raw_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netplay_test {

// Speaks HTTP and WebSocket over one blocking TCP socket, with each byte sent under the test's
// control. Reads go through fill, which gathers bytes in inbox_; the readers take whole units off
// its front and leave the rest for the next call. An fd_ of -1 means no connection was made, and
// ended_ that the peer has finished. Frames make sense only after upgrade has had its answer. The
// constructor binds the source address before connecting, and sets the receive buffer before it
// too, because TCP settles its window scaling in the handshake.
raw_socket::raw_socket(unsigned short port, const socket_origin &origin) : port_(port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, origin.from.c_str(), &source.sin_addr);
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0) {
        close(fd_);
        fd_ = -1;
    }
    if (fd_ >= 0 && origin.receive_buffer > 0) {
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &origin.receive_buffer,
                   sizeof origin.receive_buffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

raw_socket::~raw_socket() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void raw_socket::send_bytes(const std::string &bytes) {
    std::size_t sent = 0;
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer an
    // error return where SIGPIPE would end the test process; the remaining bytes are then dropped
    // without a report.
    while (fd_ >= 0 && sent < bytes.size()) {
        const ssize_t done = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(done);
    }
}

// `count` is the total wanted in inbox_, not the number of new bytes: a caller after anything new
// asks for inbox_.size() + 1. Bytes already there satisfy it even past the deadline, and on false
// what did arrive stays for the next call.
bool raw_socket::fill(std::size_t count, std::chrono::steady_clock::time_point deadline) {
    while (inbox_.size() < count && !ended_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd waiting{fd_, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            // A timeout or an interrupted poll goes round again, and the check at the top decides
            // whether time is up.
            continue;
        }
        char chunk[4096];
        const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) {
            ended_ = true;
        } else {
            inbox_.append(chunk, static_cast<std::size_t>(got));
        }
    }
    return inbox_.size() >= count;
}

int raw_socket::upgrade(const std::string &origin, const std::string &path,
                        const std::string &headers, const std::string &host,
                        const std::string &early) {
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: " +
                          (host.empty() ? "127.0.0.1:" + std::to_string(port_) : host) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n" +
                          headers;
    if (!origin.empty()) {
        request += "Origin: " + origin + "\r\n";
    }
    send_bytes(request + "\r\n" + early);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::size_t end = std::string::npos;
    // The whole inbox is searched each time, as the blank line may arrive split over two reads.
    while ((end = inbox_.find("\r\n\r\n")) == std::string::npos) {
        if (!fill(inbox_.size() + 1, deadline)) {
            return 0;
        }
    }
    const std::string head = inbox_.substr(0, end);
    // Frames that came right behind the answer stay in inbox_ for the frame readers.
    inbox_.erase(0, end + 4);
    const std::size_t space = head.find(' ');
    // In "HTTP/1.1 101 Switching Protocols" the first space is at 8; atoi reads from 9 and stops
    // after 101.
    return space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
}

void raw_socket::send_frame(const std::vector<std::uint8_t> &payload, std::uint8_t opcode) {
    std::string frame;
    // 0x80 marks the final fragment, so each message is one frame; a binary one starts with 0x82.
    frame.push_back(static_cast<char>(0x80 | opcode));
    const std::size_t size = payload.size();
    // 0x80 in the second byte says the payload is masked, as RFC 6455 requires of clients. Up to
    // 125 the length fits beside it; 126 announces two length bytes and 127 eight, high byte
    // first. A size of 300 gives 0xFE 0x01 0x2C.
    if (size < 126) {
        frame.push_back(static_cast<char>(0x80 | size));
    } else if (size < 65536) {
        frame.push_back(static_cast<char>(0x80 | 126));
        frame.push_back(static_cast<char>(size >> 8));
        frame.push_back(static_cast<char>(size & 0xFF));
    } else {
        frame.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame.push_back(static_cast<char>((static_cast<std::uint64_t>(size) >> shift) & 0xFF));
        }
    }
    const std::uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(reinterpret_cast<const char *>(mask), 4);
    for (std::size_t i = 0; i < size; ++i) {
        frame.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
    }
    send_bytes(frame);
}

// Nothing leaves inbox_ until the whole frame is there, so after a timeout halfway the next call
// starts at the same header.
std::optional<raw_socket::any_frame> raw_socket::read_any_frame(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    if (!fill(2, deadline)) {
        return std::nullopt;
    }
    const auto byte = [this](std::size_t at) { return static_cast<std::uint8_t>(inbox_[at]); };
    any_frame got;
    got.opcode = byte(0) & 0x0F;
    // A server's frames are not masked, so the payload follows the length directly. 0x82 0x7E 0x01
    // 0x2C gives length 300 and header 4, and 304 bytes must be in.
    std::size_t length = byte(1) & 0x7F;
    std::size_t header = 2;
    if (length == 126) {
        if (!fill(4, deadline)) {
            return std::nullopt;
        }
        length = static_cast<std::size_t>(byte(2) << 8 | byte(3));
        header = 4;
    } else if (length == 127) {
        return std::nullopt; // the server never sends frames this large
    }
    if (!fill(header + length, deadline)) {
        return std::nullopt;
    }
    got.payload.assign(inbox_.begin() + static_cast<long>(header),
                       inbox_.begin() + static_cast<long>(header + length));
    inbox_.erase(0, header + length);
    return got;
}

std::optional<std::vector<std::uint8_t>> raw_socket::read_frame(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The time left is worked out anew for each frame, so pings skipped on the way do not
        // restart the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        auto got = read_any_frame(left);
        if (!got) {
            return std::nullopt;
        }
        if (got->opcode == 0x8) {
            // A close frame counts as the end though the TCP stream may still be open;
            // closed_within relies on this.
            ended_ = true;
            return std::nullopt;
        }
        if (got->opcode == 0x1 || got->opcode == 0x2) {
            return std::move(got->payload);
        }
    }
}

std::optional<std::string> raw_socket::read_line(std::chrono::milliseconds limit) {
    // The result is ignored because bytes left over from an earlier read are returned too.
    fill(inbox_.size() + 1, std::chrono::steady_clock::now() + limit);
    if (inbox_.empty()) {
        return std::nullopt;
    }
    std::string got;
    got.swap(inbox_);
    return got;
}

bool raw_socket::closed_within(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended_ && std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The end shows only after what came before it has been read, so frames are read and
        // thrown away here.
        read_frame(left);
    }
    return ended_;
}

} // namespace netplay_test
