// The page's side of network play (web/net.js): the room the page's address
// asks for, one WebSocket at a time that only moves binary frames and says
// when it ended, and the page's room line. What the bytes say is the network
// client's business, not the platform's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc::web {

// The room the page's address names: none (play alone), one to make, or one
// to join or watch by its code as typed (role 0 make, 1 join, 2 watch).
struct room_request {
    int role = -1; // -1: no room
    std::string code;
};
room_request room_from_page();

// At most this many bytes of one frame are taken from the page.
constexpr std::size_t MAX_SOCKET_FRAME = 1 << 17;

// Opens a socket to the page's host at `path`, closing the one before;
// returns its number, which its events carry.
int open_page_socket(const std::string &path);
// Sends a frame on the open socket (kept until it opens).
void send_on_page_socket(const std::uint8_t *data, std::size_t size);
void close_page_socket();

struct socket_event {
    enum kind { none, frame, ended } what = none;
    int socket = 0;
    std::vector<std::uint8_t> bytes; // the frame
    std::string reason;              // why it ended, one line
    bool was_open = false;           // the socket opened before it ended
};
socket_event next_socket_event();
// Returns when the page has a socket event (or a key), or after `timeout_ms`.
void await_socket_event(double timeout_ms);

// Shows `line` in the page's room line; a fault is shown as one.
void show_room_line(const std::string &line, bool fault);
// The page's own address without its #part, for the links of the room line.
std::string page_address();
// The page learns the game plays in a room (it hides what a room cannot do).
void tell_page_room_began();
// For the page's tests (skyhurlersStats): how many keys of the room's log the
// game has been handed (taken or dropped by the seat rule), and each key it took.
void tell_page_room_taken(std::size_t count);
void tell_page_key_taken(int code);

} // namespace pc::web
