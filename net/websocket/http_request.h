// What the server answers to one HTTP request, decided from its head alone:
// a refusal with its status, the game's socket, the health or counters path,
// or a file of the page. No sockets here, so the fuzzer reads requests too.
#pragma once

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace net {

namespace http = boost::beast::http;
using request_head = http::request<http::empty_body>;

constexpr std::size_t HEADER_CAP = 8192; // the request line and every header
constexpr std::size_t TARGET_CAP = 2048; // the request line's address

// The Origins a browser's page may open the socket from.
struct origin_rule {
    std::vector<std::string> allowed; // --origin's, else the bound address's ("http://1.2.3.4:80")
    bool host_literal = true; // also the request's Host, when it is an IP literal or localhost
};

struct route_settings {
    origin_rule origins;
    bool page = false;    // --web was given
    bool metrics = false; // the counters page is on
    std::string prefix;   // the codes' prefix this server owns: its socket is at /ws/PREFIX too
};

enum class route_kind { refused, socket, health, metrics, file };

struct route {
    route_kind kind = route_kind::refused;
    http::status status = http::status::ok; // a refusal's
    std::string text;                       // a refusal's one line
    std::string file;                       // a plain file name of the page
    bool head = false;
};

// The answer to a request whose head was read whole.
route route_request(const request_head &request, const route_settings &settings);

// The answer to `bytes` taken as all that arrived of a request, read with the
// server's limits: a refusal with status 0 when its head is not whole yet.
// The fuzzer's way in; the server reads a socket the same way.
route route_bytes(std::string_view bytes, const route_settings &settings);

// The status a request gets when its head could not be read, given whether
// its request line was read whole; 0 when it gets none (the peer went, or
// took too long).
http::status read_refusal(boost::beast::error_code error, bool request_line_read);

// A file name of the page: letters, digits, '-', '_' and inner dots only.
bool plain_file_name(const std::string &name);

// The content type of a file of the page, by its ending.
const char *content_type(const std::string &name);

} // namespace net
