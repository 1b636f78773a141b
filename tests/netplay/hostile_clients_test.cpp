// Strangers, watchers and players doing what they should not, against a real
// server on loopback: one row an attack, each followed by a normal match that
// must draw and trace exactly what the plain harness does for the same keys.
// An attacker connects from a loopback address of its own (127.0.0.N), so
// the per-address caps it meets are not the match's.
#include "network_game.h"

#include <sys/stat.h>

#include <functional>

namespace {

using namespace netplay_test;

constexpr std::size_t ROOMS_PER_ADDRESS = 16;
constexpr std::size_t CONNECTIONS = 200;
constexpr double KEY_BURST = 1000;
constexpr std::size_t PACE = 20; // keys typed before waiting for the room to have them
// Keys sent at once after a paced burst: more than the refill while it was
// paced, fewer than a fresh burst.
constexpr std::size_t UNPACED = static_cast<std::size_t>(KEY_BURST) / 2;
const char *const PROXY = "127.0.0.70";

socket_origin from(const char *address) { return {address, 0}; }

std::vector<std::uint8_t> key_frame(std::uint8_t code) {
    return net::encode(net::client_message(net::typed_key{code}));
}

// The first message the server sends a socket after its upgrade and hello.
std::optional<net::server_message> first_answer(raw_socket &socket) {
    const auto frame = socket.read_frame(SECONDS_5);
    if (!frame) {
        return std::nullopt;
    }
    std::string why;
    return net::decode_server(frame->data(), frame->size(), why);
}

bool welcomed(raw_socket &socket) {
    const auto answer = first_answer(socket);
    return answer && std::holds_alternative<net::welcome>(*answer);
}

// Rooms made from one address (through the proxy when `forwarded` names a
// client) while every socket stays open; how many the server made.
std::size_t rooms_made(unsigned short port, const char *address, int tries,
                       const std::string &forwarded = "") {
    std::vector<std::unique_ptr<raw_socket>> held;
    std::size_t made = 0;
    for (int i = 0; i < tries; ++i) {
        held.push_back(std::make_unique<raw_socket>(port, from(address)));
        raw_socket &s = *held.back();
        const std::string header =
            forwarded.empty() ? "" : "X-Forwarded-For: " + forwarded + "\r\n";
        if (s.upgrade("", "/ws", header) == 101) {
            s.send_frame(hello_frame(net::role::create, ""));
            made += welcomed(s) ? 1 : 0;
        }
    }
    return made;
}

// A room client's next key, within `limit`, by polling: these rows take
// thousands of keys, and a waker's call may outlive a wait that set it.
std::optional<int> polled_key(netplay::room_client &client, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (const auto key = client.poll()) {
            return key->code;
        }
        if (client.ended() || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The keys a room's client has taken, waiting a little for each.
std::size_t keys_that_came(netplay::room_client &client, std::size_t expected) {
    std::size_t taken = 0;
    while (taken < expected && polled_key(client, SECONDS_5)) {
        ++taken;
    }
    return taken;
}

// Keys from a raw player, PACE at a time, each time waiting until the room's
// own client has them and reading them back, so no reader falls behind.
bool type_paced(raw_socket &player, std::size_t count, netplay::room_client &room) {
    for (std::size_t sent = 0; sent < count; sent += PACE) {
        const std::size_t chunk = std::min(PACE, count - sent);
        for (std::size_t i = 0; i < chunk; ++i) {
            player.send_frame(key_frame(' '));
        }
        if (keys_that_came(room, chunk) != chunk) {
            return false;
        }
        for (std::size_t echoed = 0; echoed < chunk;) {
            const auto frame = player.read_frame(SECONDS_5);
            std::string why;
            const auto message =
                frame ? net::decode_server(frame->data(), frame->size(), why) : std::nullopt;
            if (!message) {
                return false;
            }
            echoed += std::holds_alternative<net::sequenced_key>(*message) ? 1 : 0;
        }
    }
    return true;
}

class HostileClients : public NetworkGame {
  protected:
    std::filesystem::path page;

    void SetUp() override {
        NetworkGame::SetUp();
        page = scratch.path() / "page";
        std::filesystem::create_directories(page / "folder");
        test_support::write_whole_file(page / "index.html", "<p>the page</p>");
        test_support::write_whole_file(scratch.path() / "outside.txt", "outside");
        std::filesystem::create_symlink(scratch.path() / "outside.txt", page / "outside.txt");
        ASSERT_EQ(mkfifo((page / "pipe").c_str(), 0600), 0);
        net::server_settings settings;
        settings.web_dir = page.string();
        settings.connections = CONNECTIONS;
        settings.trusted_proxy = PROXY;
        // Small buffers, so that a slow reader shows soon: room for a welcome
        // of the longest log here (KEY_BURST keys of two bytes), little more.
        settings.queue_cap = 2560;
        settings.send_buffer = 4096;
        settings.limits.handshake_ms = 400;
        settings.limits.empty_room_ms = 300; // the matches' rooms go soon after them
        settings.limits.rooms = CONNECTIONS;
        settings.limits.rooms_per_address = ROOMS_PER_ADDRESS;
        settings.limits.key_burst = KEY_BURST;
        start_server(settings);
    }
    std::string get(const std::string &path, const std::string &headers = "") const {
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    }
};

TEST_F(HostileClients, EachAttackIsRefusedAndAMatchPlaysOnAfterIt) {
    struct hostile {
        const char *name;
        // The attack on `target`, a room made for the match that follows it;
        // true when the server answered as it should.
        std::function<bool(netplay::room_client &target)> refused_as_it_should;
    };
    const std::string long_address = "/" + std::string(9000, 'a');
    const std::vector<hostile> cases = {
        {"garbage instead of HTTP",
         [&](netplay::room_client &) {
             raw_socket s(port());
             s.send_bytes(std::string("\x16\x03\x01\x02\x00\x01\xff garbage\r\n\r\n", 20));
             return s.closed_within(SECONDS_5);
         }},
        {"a handshake never finished",
         [&](netplay::room_client &) {
             raw_socket s(port());
             s.send_bytes("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\n");
             return s.closed_within(SECONDS_5);
         }},
        {"a page from another site",
         [&](netplay::room_client &) {
             raw_socket s(port());
             return s.upgrade("http://elsewhere.example") == 403;
         }},
        {"a page whose name is rebound to this server",
         [&](netplay::room_client &) {
             raw_socket s(port());
             const std::string name = "rebound.example:" + std::to_string(port());
             return s.upgrade("http://" + name, "/ws", "", name) == 403;
         }},
        {"a socket at another path",
         [&](netplay::room_client &) {
             raw_socket s(port());
             return s.upgrade("", "/rooms") == 404;
         }},
        {"no hello in time",
         [&](netplay::room_client &) {
             raw_socket s(port());
             return s.upgrade() == 101 && refusal(s) == net::fault::timeout &&
                    s.closed_within(SECONDS_5);
         }},
        {"a garbage frame",
         [&](netplay::room_client &) {
             raw_socket s(port());
             s.upgrade();
             s.send_frame({0xDE, 0xAD, 0xBE, 0xEF});
             return refusal(s) == net::fault::malformed && s.closed_within(SECONDS_5);
         }},
        {"a text frame",
         [&](netplay::room_client &target) {
             raw_socket s(port());
             s.upgrade();
             s.send_frame(hello_frame(net::role::watch, target.watch_code()), 0x1);
             return refusal(s) == net::fault::malformed && s.closed_within(SECONDS_5);
         }},
        {"an oversized frame",
         [&](netplay::room_client &) {
             raw_socket s(port());
             s.upgrade();
             s.send_frame(std::vector<std::uint8_t>(100000, 3));
             return s.closed_within(SECONDS_5);
         }},
        {"an unknown code",
         [&](netplay::room_client &) {
             raw_socket s(port());
             s.upgrade();
             s.send_frame(hello_frame(net::role::join, net::new_code()));
             return refusal(s) == net::fault::wrong_code && s.closed_within(SECONDS_5);
         }},
        {"the watch code to play",
         [&](netplay::room_client &target) {
             raw_socket s(port());
             s.upgrade();
             s.send_frame(hello_frame(net::role::join, target.watch_code()));
             return refusal(s) == net::fault::wrong_code && s.closed_within(SECONDS_5);
         }},
        {"another protocol version",
         [&](netplay::room_client &target) {
             raw_socket s(port());
             s.upgrade();
             s.send_frame(
                 hello_frame(net::role::join, target.join_code(), net::PROTOCOL_VERSION + 1));
             return refusal(s) == net::fault::version_mismatch && s.closed_within(SECONDS_5);
         }},
        {"a watcher's false digest before the players'",
         [&](netplay::room_client &target) {
             raw_socket s(port());
             s.upgrade();
             s.send_frame(hello_frame(net::role::watch, target.watch_code()));
             const bool in = welcomed(s);
             s.send_frame(net::encode(net::client_message(net::digest{0, 0xBAD})));
             return in && !s.closed_within(std::chrono::milliseconds(200));
         }},
        {"a flood of keys, in a room of its own",
         [&](netplay::room_client &) {
             const auto own = make_room();
             raw_socket s(port(), from("127.0.0.60"));
             s.upgrade();
             s.send_frame(hello_frame(net::role::join, own->join_code()));
             if (!type_paced(s, static_cast<std::size_t>(KEY_BURST) - PACE, *own)) {
                 return false;
             }
             for (std::size_t i = 0; i < UNPACED; ++i) {
                 s.send_frame(key_frame(' '));
             }
             return refusal(s) == net::fault::flood && s.closed_within(SECONDS_5);
         }},
        {"a fresh burst by coming back with the same token",
         [&](netplay::room_client &) {
             const auto own = make_room();
             const std::uint64_t token = 0x5EED;
             {
                 raw_socket s(port(), from("127.0.0.61"));
                 s.upgrade();
                 s.send_frame(
                     hello_frame(net::role::join, own->join_code(), net::PROTOCOL_VERSION, token));
                 welcomed(s);
                 if (!type_paced(s, static_cast<std::size_t>(KEY_BURST) - PACE, *own)) {
                     return false;
                 }
             }
             raw_socket again(port(), from("127.0.0.61"));
             again.upgrade();
             again.send_frame(
                 hello_frame(net::role::join, own->join_code(), net::PROTOCOL_VERSION, token));
             for (std::size_t i = 0; i < UNPACED; ++i) {
                 again.send_frame(key_frame(' '));
             }
             return refusal(again) == net::fault::flood;
         }},
        {"players beyond the room's two seats",
         [&](netplay::room_client &) {
             const auto own = make_room();
             std::vector<std::unique_ptr<raw_socket>> joiners;
             std::size_t joined = 0;
             for (std::uint64_t token = 1; token <= 6; ++token) {
                 joiners.push_back(std::make_unique<raw_socket>(port(), from("127.0.0.62")));
                 joiners.back()->upgrade();
                 joiners.back()->send_frame(
                     hello_frame(net::role::join, own->join_code(), net::PROTOCOL_VERSION, token));
                 joined += welcomed(*joiners.back()) ? 1 : 0;
             }
             joiners[0]->send_frame(key_frame('k'));
             return joined == 2 && polled_key(*own, SECONDS_5) == 'k';
         }},
        {"rooms made from one address until the server is full",
         [&](netplay::room_client &) {
             const std::size_t made = rooms_made(port(), "127.0.0.63", CONNECTIONS + 10);
             return made == ROOMS_PER_ADDRESS && make_room()->player();
         }},
        {"X-Forwarded-For from anyone but the proxy",
         [&](netplay::room_client &) {
             return rooms_made(port(), "127.0.0.64", ROOMS_PER_ADDRESS + 4, "203.0.113.9") ==
                    ROOMS_PER_ADDRESS;
         }},
        {"through the proxy, each client by its own address",
         [&](netplay::room_client &) {
             return rooms_made(port(), PROXY, ROOMS_PER_ADDRESS + 4, "203.0.113.10") ==
                        ROOMS_PER_ADDRESS &&
                    rooms_made(port(), PROXY, 1, "2001:db8:1:2::7") == 1;
         }},
        {"through the proxy, naming no client",
         [&](netplay::room_client &) {
             raw_socket s(port(), from(PROXY));
             return s.upgrade() == 400;
         }},
        {"bare connections from one address until the server is full",
         [&](netplay::room_client &) {
             std::vector<std::unique_ptr<raw_socket>> held;
             for (std::size_t i = 0; i < CONNECTIONS + 10; ++i) {
                 held.push_back(std::make_unique<raw_socket>(port(), from("127.0.0.65")));
             }
             raw_socket newcomer(port());
             return newcomer.upgrade() == 101;
         }},
        {"sockets that never say hello, from one address",
         [&](netplay::room_client &) {
             std::vector<std::unique_ptr<raw_socket>> held;
             for (int i = 0; i < 40; ++i) {
                 held.push_back(std::make_unique<raw_socket>(port(), from("127.0.0.66")));
                 held.back()->upgrade();
             }
             int turned_away = 0;
             for (const auto &each : held) {
                 const auto answer = each->read_frame(std::chrono::milliseconds(50));
                 std::string why;
                 const auto message = answer
                                          ? net::decode_server(answer->data(), answer->size(), why)
                                          : std::nullopt;
                 if (message && std::holds_alternative<net::error>(*message) &&
                     std::get<net::error>(*message).reason == net::fault::server_full) {
                     ++turned_away; // at once, not by the hello's timeout
                 }
             }
             raw_socket newcomer(port());
             newcomer.upgrade();
             newcomer.send_frame(hello_frame(net::role::create, ""));
             return turned_away ==
                        40 - static_cast<int>(net::sequencer_limits{}.hellos_per_address) &&
                    welcomed(newcomer);
         }},
        {"a slow reader dropped while keys go out to the room",
         [&](netplay::room_client &) {
             const auto own = make_room(net::SEAT_1);
             socket_origin slow = from("127.0.0.67");
             slow.receive_buffer = 1;
             raw_socket reader(port(), slow);
             reader.upgrade();
             reader.send_frame(hello_frame(net::role::watch, own->watch_code()));
             if (!welcomed(reader)) {
                 return false; // first in the room's list of watchers
             }
             // Two watchers after it: the one next to it in the room's list is
             // the one a careless broadcast skips.
             const auto watcher = room_client(net::role::watch, own->watch_code());
             const auto last_watcher = room_client(net::role::watch, own->watch_code());
             std::string why;
             if (!watcher->wait_welcome(SECONDS_5, why) ||
                 !last_watcher->wait_welcome(SECONDS_5, why)) {
                 return false;
             }
             // The room's own player types, PACE keys at a time as the watcher takes them.
             const std::size_t count = static_cast<std::size_t>(KEY_BURST) - PACE;
             std::size_t came = 0;
             for (std::size_t sent = 0; sent < count; sent += PACE) {
                 for (std::size_t i = 0; i < PACE; ++i) {
                     own->type('a');
                 }
                 came += keys_that_came(*watcher, PACE);
                 keys_that_came(*last_watcher, PACE);
             }
             return came == count && watcher->fault().empty() && reader.closed_within(SECONDS_5);
         }},
        {"a symlink out of the page's folder",
         [&](netplay::room_client &) { return http_status(port(), get("/outside.txt")) == 404; }},
        {"a FIFO in the page's folder",
         [&](netplay::room_client &) { return http_status(port(), get("/pipe")) == 404; }},
        {"a folder in the page's folder",
         [&](netplay::room_client &) { return http_status(port(), get("/folder")) == 404; }},
        {"a POST with a body",
         [&](netplay::room_client &) {
             return http_status(port(), "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\n"
                                        "hello") == 405;
         }},
        {"a GET with a body",
         [&](netplay::room_client &) {
             return http_status(port(), "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\n"
                                        "hello") == 413;
         }},
        {"a 9 KB address",
         [&](netplay::room_client &) { return http_status(port(), get(long_address)) == 414; }},
        {"a 9 KB header",
         [&](netplay::room_client &) {
             return http_status(port(),
                                get("/", "X-Padding: " + std::string(9000, 'p') + "\r\n")) == 431;
         }},
        {"a request that is not HTTP/1.1's form",
         [&](netplay::room_client &) {
             return http_status(port(), "GET / HTTP/1.1\r\nHost x\r\n\r\n") == 400;
         }},
    };
    for (const hostile &each : cases) {
        SCOPED_TRACE(each.name);
        const auto target = make_room();
        ASSERT_TRUE(target->player());
        EXPECT_TRUE(each.refused_as_it_should(*target));
        EXPECT_FALSE(target->ended()) << target->fault();
        EXPECT_FALSE(target->poll()) << "no key reached the match's room";
        play_the_match_between_two(target->join_code());
        play_plain_as("left", target->clock_value());
        expect_same_as_plain({"left", "right"});
    }
}

// Beside the attacks, what a browser asks of the page's folder: a file's
// compressed copy where the build made one and the request takes it, marked
// as such, and the file itself otherwise; all on one connection, which stays
// open for the next file until a request says it is the last.
// All that comes back for one request, until a moment passes with nothing more.
std::string answer_to(raw_socket &browser, const std::string &request) {
    browser.send_bytes(request);
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + SECONDS_5;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto more = browser.read_line(std::chrono::milliseconds(100));
        if (more) {
            bytes += *more;
        } else if (bytes.find("\r\n\r\n") != std::string::npos) {
            break;
        }
    }
    return bytes;
}

// The value of a header line of an answer, empty when it has none.
std::string header_of(const std::string &answer, const std::string &name) {
    const std::size_t at = answer.find("\r\n" + name + ": ");
    if (at == std::string::npos || at > answer.find("\r\n\r\n")) {
        return "";
    }
    const std::size_t from = at + name.size() + 4;
    return answer.substr(from, answer.find("\r\n", from) - from);
}

TEST_F(HostileClients, PageFilesComeAsTheCopiesTheRequestsTakeOnOneConnection) {
    test_support::write_whole_file(page / "index.html.gz", "the gzip copy");
    raw_socket browser(port());
    const auto answer = [&](const std::string &headers) {
        return answer_to(browser, get("/", headers));
    };
    const std::string compressed = answer("Accept-Encoding: gzip, br\r\n");
    EXPECT_NE(compressed.find("Content-Encoding: gzip\r\n"), std::string::npos) << compressed;
    EXPECT_NE(compressed.find("Vary: Accept-Encoding\r\n"), std::string::npos) << compressed;
    EXPECT_NE(compressed.find("\r\n\r\nthe gzip copy"), std::string::npos) << compressed;
    for (const std::string headers : {"", "Accept-Encoding: br;q=1, gzip;q=0\r\n"}) {
        const std::string plain = answer(headers);
        EXPECT_EQ(plain.find("Content-Encoding"), std::string::npos) << plain;
        EXPECT_NE(plain.find("\r\n\r\n<p>the page</p>"), std::string::npos) << plain;
    }
    const std::string last = answer("Connection: close\r\n");
    EXPECT_NE(last.find("\r\n\r\n<p>the page</p>"), std::string::npos) << last;
    EXPECT_TRUE(browser.closed_within(SECONDS_5));

    // A proxy's connection closes after each answer: its next request may be another client's.
    raw_socket proxy(port(), from(PROXY));
    proxy.send_bytes(get("/", "X-Forwarded-For: 203.0.113.20\r\n"));
    EXPECT_TRUE(proxy.closed_within(SECONDS_5));
}

// A browser that holds the file gets 304 with the same validators and marks
// and no body, on the connection that goes on serving; HEAD tells what GET
// would send; and no If-None-Match, however odd, stops an answer.
TEST_F(HostileClients, AFileTheBrowserHoldsComesBackAsNotModified) {
    raw_socket browser(port());
    const std::string whole = answer_to(browser, get("/"));
    const std::string tag = header_of(whole, "ETag");
    ASSERT_EQ(tag.size(), 26u) << whole;
    const std::string held = answer_to(browser, get("/", "If-None-Match: " + tag + "\r\n"));
    EXPECT_EQ(held.rfind("HTTP/1.1 304 Not Modified\r\n", 0), 0u) << held;
    EXPECT_EQ(held.substr(held.find("\r\n\r\n") + 4), "") << "no body";
    const std::string heads = answer_to(browser, "HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(heads.substr(heads.find("\r\n\r\n") + 4), "") << "no body";
    for (const char *name : {"ETag", "Cache-Control", "Vary", "X-Content-Type-Options",
                             "Skyhurlers-Rooms", "Server-Timing"}) {
        EXPECT_NE(header_of(whole, name), "") << name;
        EXPECT_EQ(header_of(held, name), header_of(whole, name)) << name;
        EXPECT_EQ(header_of(heads, name), header_of(whole, name)) << name;
    }
    EXPECT_EQ(header_of(whole, "Cache-Control"), "no-cache");
    EXPECT_EQ(header_of(heads, "Content-Length"), header_of(whole, "Content-Length"));

    const std::string odd[] = {
        "If-None-Match: " + std::string(7000, ',') + "\r\n",
        "If-None-Match: \"" + std::string(7000, 'x') + "\r\n",
        "If-None-Match: W/\r\nIf-None-Match: *, *\r\n",
        "If-None-Match: \"\xff\xfe\", W/\"\x80\"\r\n",
    };
    for (const std::string &headers : odd) {
        const std::string sent = answer_to(browser, get("/", headers));
        EXPECT_EQ(sent.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << sent.substr(0, 200);
        EXPECT_NE(sent.find("\r\n\r\n<p>the page</p>"), std::string::npos);
    }
    const std::string last =
        answer_to(browser, get("/", "If-None-Match: " + tag + "\r\nConnection: close\r\n"));
    EXPECT_EQ(last.rfind("HTTP/1.1 304 Not Modified\r\n", 0), 0u) << last;
    EXPECT_TRUE(browser.closed_within(SECONDS_5));
    // A control byte is no header value at all: the request is refused, the connection closed.
    raw_socket garbled(port());
    const std::string refused = answer_to(garbled, get("/", "If-None-Match: \"\x01\x7f\"\r\n"));
    EXPECT_EQ(refused.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << refused;
    EXPECT_TRUE(garbled.closed_within(SECONDS_5));
}

} // namespace
