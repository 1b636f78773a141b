// The answers to request heads, without a socket: the routes, each refusal's
// status and the Origins a browser's page may open the socket from.
#include "net/websocket/http_request.h"

#include <gtest/gtest.h>

namespace {

// Builds a whole upgrade request around the three things the cases vary: Host, Origin and path. An
// empty origin drops the Origin line altogether instead of sending it without a value, which is
// how the "no Origin" case is made. The other upgrade headers stay fixed, so a refusal comes from
// Host, Origin or path.
std::string upgrade(const std::string &host, const std::string &origin,
                    const std::string &path = "/ws") {
    return "GET " + path + " HTTP/1.1\r\nHost: " + host +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
           "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
           (origin.empty() ? "" : "Origin: " + origin + "\r\n") + "\r\n";
}

TEST(HttpRequest, EachHeadHasItsAnswer) {
    net::route_settings settings;
    // Just the page is switched on. The /metrics case relies on the counters being off by default:
    // the path then goes the way of an ordinary file name and is routed as a file, not refused.
    settings.page = true;
    // The answer to something too long depends on where the excess sits. 9000 letters in the
    // address give uri_too_long, while 9000 in a header field give
    // request_header_fields_too_large. Half a head is refused with status unknown, which sets it
    // apart from the heads that earn a real HTTP answer.
    const struct {
        const char *name;
        std::string request;
        net::route_kind kind;
        net::http::status status;
    } cases[] = {
        {"the page", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", net::route_kind::file,
         net::http::status::ok},
        {"health", "HEAD /health HTTP/1.1\r\nHost: x\r\n\r\n", net::route_kind::health,
         net::http::status::ok},
        {"counters while off: a file of the page's, if it has one",
         "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", net::route_kind::file, net::http::status::ok},
        {"a path out", "GET /../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", net::route_kind::refused,
         net::http::status::not_found},
        {"a PUT", "PUT / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
         net::route_kind::refused, net::http::status::method_not_allowed},
        {"a chunked GET", "GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         net::route_kind::refused, net::http::status::payload_too_large},
        {"a 3 KB address", "GET /" + std::string(3000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
         net::route_kind::refused, net::http::status::uri_too_long},
        {"a 9 KB address", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
         net::route_kind::refused, net::http::status::uri_too_long},
        {"a 9 KB head", "GET / HTTP/1.1\r\nHost: x\r\nX: " + std::string(9000, 'p') + "\r\n\r\n",
         net::route_kind::refused, net::http::status::request_header_fields_too_large},
        {"not HTTP", "\x16\x03\x01 hello\r\n\r\n", net::route_kind::refused,
         net::http::status::bad_request},
        {"half a head", "GET / HTTP/1.1\r\nHost:", net::route_kind::refused,
         net::http::status::unknown},
    };
    for (const auto &each : cases) {
        const net::route way = net::route_bytes(each.request, settings);
        EXPECT_EQ(way.kind, each.kind) << each.name;
        // The status counts for refusals alone. The ok in the page, health and /metrics rows fills
        // the column and is not compared.
        if (way.kind == net::route_kind::refused) {
            EXPECT_EQ(way.status, each.status) << each.name;
        }
    }
}

TEST(HttpRequest, ABrowsersSocketComesOnlyFromAnAddressTheServerServes) {
    net::route_settings bound;
    bound.origins.allowed = {"http://192.0.2.5:8080", "https://192.0.2.5:8080"};
    net::route_settings named;
    named.origins.allowed = {"https://games.example"};
    named.origins.host_literal = false;
    const struct {
        const char *name;
        const net::route_settings &settings;
        std::string host;
        std::string origin;
        bool allowed;
    } cases[] = {
        {"no Origin: not a browser", bound, "anything:1", "", true},
        {"the bound address", bound, "192.0.2.5:8080", "http://192.0.2.5:8080", true},
        {"another IPv4 literal it was sent to", bound, "10.0.0.2:8080", "http://10.0.0.2:8080",
         true},
        {"an IPv6 literal", bound, "[::1]:8080", "http://[::1]:8080", true},
        {"localhost", bound, "localhost:8080", "HTTP://LOCALHOST:8080", true},
        {"a name rebound to this server", bound, "rebound.example:8080",
         "http://rebound.example:8080", false},
        {"another site", bound, "192.0.2.5:8080", "http://elsewhere.example", false},
        {"an Origin that is not the Host", bound, "10.0.0.2:8080", "http://10.0.0.3:8080", false},
        {"a name given with --origin", named, "games.example", "https://games.example", true},
        {"only that name", named, "127.0.0.1:8080", "http://127.0.0.1:8080", false},
    };
    for (const auto &each : cases) {
        const net::route way = net::route_bytes(upgrade(each.host, each.origin), each.settings);
        EXPECT_EQ(way.kind == net::route_kind::socket, each.allowed) << each.name;
        if (!each.allowed) {
            EXPECT_EQ(way.status, net::http::status::forbidden) << each.name;
        }
    }
}

// One of several servers behind a proxy takes its own path and /ws; another
// server's path is misdirected, and without a prefix all stays at /ws alone.
TEST(HttpRequest, ThePrefixedSocketPathIsOnlyThisServersOwn) {
    net::route_settings alone;
    net::route_settings named_b;
    named_b.prefix = "B";
    // A well-formed prefix that is not this server's gives misdirected_request, as A and ZZZZ do.
    // What cannot be a prefix gives not_found: a lowercase b, an empty one, a trailing slash, or
    // the five letters of ABCDE. A query after the path is ignored, so /ws/B?room still opens the
    // socket.
    const struct {
        const char *path;
        const net::route_settings &settings;
        net::http::status status; // ok: the socket
    } cases[] = {
        {"/ws", named_b, net::http::status::ok},
        {"/ws/B", named_b, net::http::status::ok},
        {"/ws/B?room", named_b, net::http::status::ok},
        {"/ws/A", named_b, net::http::status::misdirected_request},
        {"/ws/ZZZZ", named_b, net::http::status::misdirected_request},
        {"/ws/b", named_b, net::http::status::not_found},
        {"/ws/B/", named_b, net::http::status::not_found},
        {"/ws/", named_b, net::http::status::not_found},
        {"/ws/ABCDE", named_b, net::http::status::not_found},
        {"/ws", alone, net::http::status::ok},
        {"/ws/B", alone, net::http::status::not_found},
    };
    for (const auto &each : cases) {
        // No Origin is sent, so the Origin rule lets the request pass and what is left to refuse
        // it is the path.
        const net::route way =
            net::route_bytes(upgrade("127.0.0.1:8080", "", each.path), each.settings);
        const bool socket = each.status == net::http::status::ok;
        EXPECT_EQ(way.kind == net::route_kind::socket, socket) << each.path;
        if (!socket) {
            EXPECT_EQ(way.status, each.status) << each.path;
        }
    }
    // The text names both prefixes, this server's and the one asked for, so it is checked apart
    // from the table, which compares kinds and statuses.
    const net::route wrong = net::route_bytes(upgrade("127.0.0.1:8080", "", "/ws/A"), named_b);
    EXPECT_EQ(wrong.text, "this server holds the rooms whose codes start with B, not A");
}

} // namespace
