// Every refusal has its status: 400 a request that is not HTTP, 403 a foreign
// page's socket, 404 no such file or path, 405 a method other than GET and
// HEAD, 413 a body, 414 too long an address, 421 the socket of another
// server's rooms, 431 too large a head.
#include "http_request.h"

#include "net/codes.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <cctype>
#include <limits>

namespace net {

namespace {

// Turns a request's head into a route value without touching a socket or the disk. A head takes
// the same path whether a session read it or route_bytes parsed it from raw bytes: route_request
// tests method, body and address length first, then the WebSocket upgrade, then the fixed paths,
// then a page file. The first test that settles the answer ends the search, so the order decides
// which status a request with several faults gets. A head that could not be read goes to
// read_refusal instead. No state is kept between calls.
struct content_type_row {
    const char *ending;
    const char *type;
};
constexpr content_type_row CONTENT_TYPES[] = {
#include "content_types.inc"
};

std::string lower(boost::beast::string_view text) {
    std::string result(text.data(), text.size());
    // tolower is undefined for a negative char, so the lambda takes its letter as unsigned char.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
    return result;
}

// The host part of a Host header: "1.2.3.4:80" → "1.2.3.4", "[::1]:80" → "::1".
std::string host_name(std::string_view authority) {
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string()
                                               : std::string(authority.substr(1, close - 1));
    }
    // An IPv6 address without brackets is cut at its first colon: "::1" gives an empty name, which
    // the literal check then rejects.
    return std::string(authority.substr(0, authority.find(':')));
}

// Expects a lowered host without port or brackets, as origin_allowed passes it. The shape alone is
// tested, not the range of the numbers.
bool ip_literal_or_localhost(const std::string &host) {
    if (host == "localhost") {
        return true;
    }
    // host_name leaves a colon only in what stood between brackets, and no DNS name holds one, so
    // looking at the characters is enough here.
    if (host.find(':') != std::string::npos) {
        return host.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
    }
    int dots = 0;
    std::size_t digits = 0;
    for (const char letter : host) {
        if (letter == '.') {
            if (digits == 0 || digits > 3) {
                return false;
            }
            ++dots;
            digits = 0;
        } else if (letter >= '0' && letter <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0 && digits <= 3;
}

// A browser's page may open a socket only from an Origin this server serves:
// one named by --origin (else the bound address), or the Host the request
// was sent to when that is an address, not a name a rebinding attack controls.
bool origin_allowed(const request_head &request, const origin_rule &rule) {
    const auto found = request.find(http::field::origin);
    if (found == request.end()) {
        return true; // not a browser: the codes guard the rooms
    }
    // origins_for lowers the --origin values, so the header is lowered too before the exact
    // comparison.
    const std::string origin = lower(found->value());
    if (std::find(rule.allowed.begin(), rule.allowed.end(), origin) != rule.allowed.end()) {
        return true;
    }
    const std::string host = lower(request[http::field::host]);
    if (!rule.host_literal || host.empty() || !ip_literal_or_localhost(host_name(host))) {
        return false;
    }
    return origin == "http://" + host || origin == "https://" + host;
}

std::string socket_paths(const std::string &prefix) {
    return prefix.empty() ? "the game's socket is at /ws"
                          : "the game's socket is at /ws and /ws/" + prefix;
}

// The kind stays at route's default, refused. `head` makes the session send the headers without
// the text.
route refusal(http::status status, std::string text, bool head) {
    route answer;
    answer.status = status;
    answer.text = std::move(text);
    answer.head = head;
    return answer;
}

} // namespace

bool plain_file_name(const std::string &name) {
    if (name.empty() || name.front() == '.') {
        return false;
    }
    for (const char letter : name) {
        const bool allowed = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
                             (letter >= '0' && letter <= '9') || letter == '-' || letter == '_' ||
                             letter == '.';
        if (!allowed) {
            return false;
        }
    }
    return name.find("..") == std::string::npos;
}

// Rows are tried in table order and the first match wins, so an ending that is the tail of a
// longer one must come after it. Case counts.
const char *content_type(const std::string &name) {
    for (const content_type_row &each : CONTENT_TYPES) {
        const std::string ending = each.ending;
        if (name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            return each.type;
        }
    }
    return "application/octet-stream";
}

route route_request(const request_head &request, const route_settings &settings) {
    const bool head = request.method() == http::verb::head;
    if (request.method() != http::verb::get && !head) {
        return refusal(http::status::method_not_allowed, "only GET and HEAD", false);
    }
    // A length of "0" passes, compared as text, so "00" is refused like a real body. A chunked
    // body is refused unseen, since its head does not tell its size.
    if (request.has_content_length() || request.chunked()) {
        const auto length = request.find(http::field::content_length);
        if (request.chunked() || length == request.end() || length->value() != "0") {
            return refusal(http::status::payload_too_large, "a GET takes no body", head);
        }
    }
    const std::string target(request.target());
    if (target.size() > TARGET_CAP) {
        return refusal(http::status::uri_too_long, "too long an address", head);
    }
    const std::string path = target.substr(0, target.find('?'));
    // is_upgrade holds for GET alone, so the refusals in this branch can pass false for `head`. A
    // plain GET of /ws skips the branch and is looked up as a page file named "ws".
    if (boost::beast::websocket::is_upgrade(request)) {
        const std::string asked = path.rfind("/ws/", 0) == 0 ? path.substr(4) : std::string();
        // With prefix "ab", a well-formed "/ws/cd" gets 421, but a malformed one falls through to
        // the 404 below. "/ws/" leaves `asked` empty and gets the 404 too.
        if (!settings.prefix.empty() && !asked.empty() && asked != settings.prefix &&
            well_formed_prefix(asked)) {
            return refusal(http::status::misdirected_request,
                           "this server holds the rooms whose codes start with " + settings.prefix +
                               ", not " + asked,
                           false);
        }
        if (path != "/ws" && (settings.prefix.empty() || asked != settings.prefix)) {
            return refusal(http::status::not_found, socket_paths(settings.prefix), false);
        }
        // Checked after the path, so a foreign page asking for a wrong path gets 404 or 421, not
        // 403.
        if (!origin_allowed(request, settings.origins)) {
            return refusal(http::status::forbidden,
                           "a page from another site cannot join this server", false);
        }
        route answer;
        answer.kind = route_kind::socket;
        return answer;
    }
    route answer;
    answer.head = head;
    if (path == "/health") {
        answer.kind = route_kind::health;
        return answer;
    }
    // With the counters off, this path goes on to the page lookup like any other name.
    if (path == "/metrics" && settings.metrics) {
        answer.kind = route_kind::metrics;
        return answer;
    }
    if (!settings.page) {
        return refusal(http::status::not_found,
                       "this server serves no page (start it with --web DIR)", head);
    }
    // The path is empty when the target starts with '?', and substr(1) would then throw; min keeps
    // the start in range until the next test refuses it.
    const std::string name =
        path == "/" ? "index.html" : path.substr(std::min<std::size_t>(1, path.size()));
    if (path.empty() || path[0] != '/' || !plain_file_name(name)) {
        return refusal(http::status::not_found, "no such file", head);
    }
    answer.kind = route_kind::file;
    answer.file = name;
    return answer;
}

route route_bytes(std::string_view bytes, const route_settings &settings) {
    http::request_parser<http::empty_body> parser;
    parser.header_limit(HEADER_CAP);
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    boost::beast::error_code error;
    parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
    // Whether the head is whole is asked before the error is looked at. need_more is kept from
    // read_refusal, which would call it a 400.
    if (!parser.is_header_done()) {
        const bool failed = error && error != http::error::need_more;
        return refusal(failed ? read_refusal(error, !parser.get().target().empty())
                              : http::status::unknown,
                       "", false);
    }
    return route_request(parser.get(), settings);
}

http::status read_refusal(boost::beast::error_code error, bool request_line_read) {
    // One limit covers the request line and the headers. If it is reached before the line ended,
    // the address is what was too long.
    if (error == http::error::header_limit) {
        return request_line_read ? http::status::request_header_fields_too_large
                                 : http::status::uri_too_long;
    }
    if (error == http::error::body_limit) {
        return http::status::payload_too_large;
    }
    // Beast's HTTP errors share one category, taken here from bad_method. The two excepted codes
    // mean the peer stopped sending; timeouts and socket errors belong to other categories and
    // fall through to 0.
    if (error.category() == http::make_error_code(http::error::bad_method).category() &&
        error != http::error::end_of_stream && error != http::error::partial_message) {
        return http::status::bad_request;
    }
    return http::status::unknown;
}

} // namespace net
