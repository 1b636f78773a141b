// The C++ half of web/net.js's socket pump: frames are copied in and out of
// the program's memory, every size capped.
#include "page_socket.h"

#include <emscripten.h>

#include <algorithm>

namespace {

EM_JS(int, page_room_role, (), {
    var asked = Module.skyhurlersRoomAsked;
    return asked ? asked.role : -1;
});

// A text of the page's (0: the room code asked for, 1: the page's address),
// as bytes: its length first, then the bytes copied.
EM_JS(int, page_text_length, (int which), {
    var asked = Module.skyhurlersRoomAsked;
    Module.skyhurlersPageText =
        which == 0 ? (asked ? asked.code.slice(0, 64) : "") : location.origin + location.pathname;
    return Module.skyhurlersPageText.length;
});

EM_JS(void, copy_page_text, (char *to, int count), {
    for (var i = 0; i < count; i++) {
        HEAPU8[to + i] = Module.skyhurlersPageText.charCodeAt(i) & 0xFF;
    }
});

EM_JS(int, open_socket, (const char *path),
      { return Module.skyhurlersSocket.open(UTF8ToString(path)); });

EM_JS(void, send_frame, (const unsigned char *from, int count),
      { Module.skyhurlersSocket.send(HEAPU8.slice(from, from + count)); });

EM_JS(void, close_socket, (), { Module.skyhurlersSocket.close(); });

// The next event's kind (0 none, 1 frame, 2 ended) with its socket, size and
// whether it had opened; its bytes (a frame, or the reason's text) are copied next.
EM_JS(int, peek_socket_event, (int *socket, int *size, int *was_open), {
    var event = Module.skyhurlersSocket.peek();
    if (!event) {
        return 0;
    }
    HEAP32[socket >> 2] = event.socket;
    HEAP32[size >> 2] = event.bytes.length;
    HEAP32[was_open >> 2] = event.wasOpen ? 1 : 0;
    return event.ended ? 2 : 1;
});

EM_JS(void, take_socket_event, (unsigned char *to, int count),
      { HEAPU8.set(Module.skyhurlersSocket.take().bytes.subarray(0, count), to); });

EM_ASYNC_JS(void, await_event, (double timeout_ms),
            { await Module.skyhurlersSocket.wait(timeout_ms); });

EM_JS(void, show_room, (const char *line, int fault),
      { Module.skyhurlersRoomLine(UTF8ToString(line), fault ? "fault" : ""); });

EM_JS(void, room_began, (), { Module.skyhurlersRoomBegan(); });

EM_JS(void, note_room_taken, (double count), { Module.skyhurlersStats.roomTaken = count; });

EM_JS(void, note_key_taken, (int code), {
    var stats = Module.skyhurlersStats;
    stats.keysTaken = (stats.keysTaken || "") + String.fromCharCode(code);
});

// At most this many bytes of a page's text are taken.
constexpr int PAGE_TEXT_CAP = 2048;

std::string page_text(int which) {
    std::string text(static_cast<std::size_t>(std::min(page_text_length(which), PAGE_TEXT_CAP)),
                     '\0');
    copy_page_text(text.data(), static_cast<int>(text.size()));
    return text;
}

} // namespace

namespace pc::web {

room_request room_from_page() { return {page_room_role(), page_text(0)}; }

int open_page_socket(const std::string &path) { return open_socket(path.c_str()); }

void send_on_page_socket(const std::uint8_t *data, std::size_t size) {
    send_frame(data, static_cast<int>(size));
}

void close_page_socket() { close_socket(); }

socket_event next_socket_event() {
    int socket = 0;
    int size = 0;
    int was_open = 0;
    const int kind = peek_socket_event(&socket, &size, &was_open);
    socket_event event;
    if (kind == 0) {
        return event;
    }
    event.what = kind == 1 ? socket_event::frame : socket_event::ended;
    event.socket = socket;
    event.was_open = was_open != 0;
    event.bytes.resize(std::min(static_cast<std::size_t>(size), MAX_SOCKET_FRAME));
    take_socket_event(event.bytes.data(), static_cast<int>(event.bytes.size()));
    if (event.what == socket_event::ended) {
        event.reason.assign(event.bytes.begin(), event.bytes.end());
        event.bytes.clear();
    }
    return event;
}

void await_socket_event(double timeout_ms) { await_event(timeout_ms); }

void show_room_line(const std::string &line, bool fault) { show_room(line.c_str(), fault ? 1 : 0); }

std::string page_address() { return page_text(1); }

void tell_page_room_began() { room_began(); }

void tell_page_room_taken(std::size_t count) { note_room_taken(static_cast<double>(count)); }

void tell_page_key_taken(int code) { note_key_taken(code & 0xFF); }

} // namespace pc::web
