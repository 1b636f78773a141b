// Three room servers behind nginx on loopback, configured as packaging/nginx
// ships it: rooms made through the proxy land on every server, a joiner
// through the proxy always meets the maker, and a server killed loses its own
// rooms only. nginx runs unprivileged with its own prefix, configuration, pid
// and logs; everything started here dies with the test.
#include "netplay/socket_link.h"
#include "network_game.h"
#include "server_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>

namespace {

using namespace netplay_test;
using test_support::read_whole_file;

// Starts three room server processes and an nginx in front of them, then drives real room clients
// through the proxy. SetUp starts the servers first, because their ports are written into a copy
// of the shipped site file that nginx then loads. The tests share the fixture's state: servers
// indexed in the order of PREFIXES, plain_port for the room clients and tls_port for the HTTPS
// check. A room's server is read off the prefix of its join code, which is how the first test
// counts where rooms landed and picks out those that must end with server B.
const std::filesystem::path SHIPPED =
    std::filesystem::path(SKYHURLERS_SOURCE_DIR) / "packaging" / "nginx";
const char *const PREFIXES[] = {"A", "B", "C"};
// Two per server if the proxy spreads them evenly; the test requires at least one on each.
constexpr int ROOMS = 6;
const char *const OPENSSL = "/usr/bin/openssl"; // a certificate for the HTTPS block, and its client

// nginx on PATH, or where Debian puts it (outside a user's PATH).
std::string nginx_program() {
    const char *path = std::getenv("PATH");
    std::string folders = std::string(path != nullptr ? path : "") + ":/usr/sbin";
    // The bound is <= and min turns npos into the length, so the last piece is tried as well. With
    // PATH "/bin" the text is "/bin:/usr/sbin", 14 characters: the pieces are 0 to 4 and 5 to 14,
    // then at becomes 15 and the loop ends.
    for (std::size_t at = 0; at <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::string candidate = folders.substr(at, end - at) + "/nginx";
        // An empty piece, as an unset PATH gives at the front, would turn into "/nginx" in the
        // root folder; end > at skips it.
        if (end > at && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        at = end + 1;
    }
    return "";
}

// A port no one listens on now, on 127.0.0.1.
unsigned short free_port() {
    // Binding to port 0 makes the kernel choose a free port, and getsockname reads back which one.
    // The socket is closed before returning, since nginx has to bind that number itself.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr *>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// `text` with every `from` made `to`; fails the test if there was none, so a
// change to the shipped file cannot leave the test on another machine's ports.
// Whether every listen directive of an nginx site names 127.0.0.1, so a
// shipped configuration that changed shape can never open a public port here.
bool listens_on_loopback_only(const std::string &site) {
    for (std::size_t at = site.find("listen "); at != std::string::npos;
         at = site.find("listen ", at + 1)) {
        if (site.compare(at, 17, "listen 127.0.0.1:") != 0) {
            return false;
        }
    }
    return true;
}

std::string replaced(std::string text, const std::string &from, const std::string &to) {
    std::size_t found = 0;
    // Searching on from behind the inserted text keeps a `to` that contains `from` from being
    // replaced again without end: "a" to "aa" turns "aba" into "aabaa".
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++found;
    }
    // EXPECT and not ASSERT, because a fatal assertion returns void and this function returns a
    // string.
    EXPECT_GT(found, 0u) << "the shipped configuration has no '" << from << "'";
    return text;
}

// GoogleTest makes a new fixture for each test, so killing a server in one does not touch the
// other. Members are destroyed in reverse order: nginx goes before the servers it forwards to, and
// the scratch directory goes last. Keep that order when adding members.
class BehindNginx : public ::testing::Test {
  protected:
    test_support::scratch_directory scratch;
    std::vector<std::unique_ptr<server_process>> servers; // in the order of PREFIXES
    std::unique_ptr<test_support::running_child> nginx;
    unsigned short plain_port = 0;
    unsigned short tls_port = 0;

    void SetUp() override {
        const std::string program = nginx_program();
        if (program.empty() || access(OPENSSL, X_OK) != 0) {
            // With CI set and not empty a missing program is a failure, so the proxy tests cannot
            // drop out there unnoticed; elsewhere the test is skipped.
            const char *ci = std::getenv("CI");
            const char *missing = program.empty() ? "nginx" : "openssl";
            if (ci != nullptr && *ci != '\0') {
                FAIL() << missing << " is not installed (tools/install-deps.sh test installs it)";
            }
            GTEST_SKIP() << missing << " is not installed: the proxy test needs it "
                         << "(tools/install-deps.sh test)";
        }
        for (const char *prefix : PREFIXES) {
            servers.push_back(std::make_unique<server_process>(
                scratch.path(),
                std::vector<std::string>{"--prefix", prefix, "--trusted-proxy", "127.0.0.1"}, 0,
                std::string("server-") + prefix));
            ASSERT_NE(servers.back()->port, 0) << servers.back()->child->output();
        }
        // A fatal assertion in start_nginx only leaves that function. The wrapper makes it leave
        // SetUp as a fatal failure too, and then GoogleTest does not run the test's body.
        ASSERT_NO_FATAL_FAILURE(start_nginx(program));
    }

    // Needs all three servers running, since it reads their ports. It returns once nginx accepts a
    // connection on plain_port, so a test can connect at once.
    void start_nginx(const std::string &program) {
        const std::filesystem::path home = scratch.path() / "nginx";
        std::filesystem::create_directories(home / "snippets");
        std::filesystem::create_directories(home / "temp");
        // -nodes leaves the key without a passphrase, so nginx can load it with nobody there to
        // type one.
        const auto made = test_support::run_program(
            {OPENSSL, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-days", "1", "-subj", "/CN=localhost", "-keyout",
             (home / "tls.key").string(), "-out", (home / "tls.crt").string()},
            home, {}, SECONDS_5);
        ASSERT_EQ(made.status, 0) << "a certificate for the HTTPS block: " << made.err;
        plain_port = free_port();
        tls_port = free_port();
        std::string site = read_whole_file(SHIPPED / "skyhurlers.conf");
        site = replaced(site, "    listen [::]:80;\n", "");
        site = replaced(site, "    listen [::]:443 ssl;\n", "");
        site = replaced(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(plain_port) + ";");
        site = replaced(site, "listen 443 ssl;",
                        "listen 127.0.0.1:" + std::to_string(tls_port) + " ssl;");
        // The shipped file has the servers on 8081 to 8083: at 0 puts server A's port in place of
        // 8081, at 2 puts server C's in place of 8083.
        for (int at = 0; at < 3; ++at) {
            site = replaced(site, "127.0.0.1:808" + std::to_string(at + 1),
                            "127.0.0.1:" + std::to_string(servers[at]->port));
        }
        site = replaced(site, "/etc/letsencrypt/live/games.example.org/fullchain.pem",
                        (home / "tls.crt").string());
        site = replaced(site, "/etc/letsencrypt/live/games.example.org/privkey.pem",
                        (home / "tls.key").string());
        // Checked on the finished text and before nginx is started, so a failure here means it
        // never runs.
        ASSERT_TRUE(listens_on_loopback_only(site))
            << "the test's nginx would listen beyond 127.0.0.1:\n"
            << site;
        test_support::write_whole_file(home / "skyhurlers.conf", site);
        std::filesystem::copy_file(SHIPPED / "skyhurlers-sockets.conf",
                                   home / "snippets" / "skyhurlers-sockets.conf");
        const std::string temp = (home / "temp").string();
        // With daemon and master_process off, nginx stays one foreground process, which the test
        // can hold as its child. The temp paths replace built-in ones that an ordinary user may
        // not be able to write. The relative include is looked up in the folder of this file.
        test_support::write_whole_file(
            home / "nginx.conf",
            "daemon off;\nmaster_process off;\nworker_processes 1;\npid " +
                (home / "nginx.pid").string() + ";\nerror_log " + (home / "error.log").string() +
                " notice;\nevents {\n    worker_connections 256;\n}\nhttp {\n    access_log " +
                (home / "access.log").string() + ";\n    client_body_temp_path " + temp +
                "/body;\n    proxy_temp_path " + temp + "/proxy;\n    fastcgi_temp_path " + temp +
                "/fastcgi;\n    uwsgi_temp_path " + temp + "/uwsgi;\n    scgi_temp_path " + temp +
                "/scgi;\n    include skyhurlers.conf;\n}\n");
        // -e names the error log before the configuration is read, so a complaint about the
        // configuration itself also reaches the file quoted in the failure message below.
        nginx = std::make_unique<test_support::running_child>(
            dying_with_the_test({program, "-p", home.string() + "/", "-c",
                                 (home / "nginx.conf").string(), "-e",
                                 (home / "error.log").string()}),
            home, "nginx");
        const auto deadline = std::chrono::steady_clock::now() + SECONDS_5;
        // A refused connection just means nginx is not listening yet, so it is tried again until
        // the deadline.
        while (!raw_socket(plain_port).connected()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "nginx did not listen: " << read_whole_file(home / "error.log");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // A client through the proxy's plain port, as the desktop program is
    // (--join HOST:80 CODE); it does not reconnect, so a lost server ends it.
    std::unique_ptr<netplay::room_client> through_proxy(net::role wanted, const std::string &code,
                                                        std::uint8_t seats = 0) {
        // The connecting function holds `this` and reads plain_port when it is called, so a client
        // must not outlive the fixture.
        return std::make_unique<netplay::room_client>(
            wanted, code,
            [this](netplay::link_events &events) {
                return std::make_unique<netplay::socket_link>("127.0.0.1", plain_port, events);
            },
            netplay::reconnect_policy{0}, seats);
    }
};

// A room's two players, both through the proxy.
struct meeting {
    std::unique_ptr<netplay::room_client> maker;
    std::unique_ptr<netplay::room_client> joiner;
    std::string prefix() const { return std::string(net::code_prefix(maker->join_code())); }
};

// Each types a key; both get both, in the one order of the room's log.
void expect_they_meet(meeting &room, std::uint8_t key) {
    // The joiner types key + 1, which tells the two apart: with 'a' both sides must read 97 and
    // then 98. The typist is read as well, since its own key comes back through the room; this
    // also leaves none of these keys unread for a later call on the same room.
    for (const auto &[typist, code] :
         {std::pair{room.maker.get(), key}, std::pair{room.joiner.get(), std::uint8_t(key + 1)}}) {
        typist->type(code);
        for (netplay::room_client *side : {room.maker.get(), room.joiner.get()}) {
            const auto got = key_within(*side, SECONDS_5);
            ASSERT_TRUE(got) << "room " << room.prefix() << " lost key " << int(code);
            EXPECT_EQ(*got, code) << room.prefix();
        }
    }
}

TEST_F(BehindNginx, RoomsLandOnEveryServerPlayersMeetAndAServerLostLosesOnlyItsRooms) {
    std::vector<meeting> rooms;
    std::map<std::string, int> made_on;
    for (int i = 0; i < ROOMS; ++i) {
        meeting room;
        room.maker = through_proxy(net::role::create, "", net::SEAT_1);
        std::string why;
        // Waited for first, because both the count per server and the joiner need the maker's join
        // code.
        ASSERT_TRUE(room.maker->wait_welcome(SECONDS_5, why)) << why;
        ++made_on[room.prefix()];
        room.joiner = through_proxy(net::role::join, room.maker->join_code());
        ASSERT_TRUE(room.joiner->wait_welcome(SECONDS_5, why))
            << "the joiner of " << room.maker->join_code() << ": " << why;
        rooms.push_back(std::move(room));
    }
    for (const char *prefix : PREFIXES) {
        // For a server without a room the map's operator[] adds a zero, so the check fails with
        // its message.
        EXPECT_GT(made_on[prefix], 0) << "no room on server " << prefix;
    }
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(expect_they_meet(rooms[i], static_cast<std::uint8_t>('a' + i)));
    }

    // SIGKILL cannot be caught, so the server has no chance to take leave of its clients; they
    // must notice from the connection alone.
    kill(servers[1]->child->pid(), SIGKILL); // server B
    for (meeting &room : rooms) {
        if (room.prefix() != "B") {
            ASSERT_NO_FATAL_FAILURE(expect_they_meet(room, 'x'));
            EXPECT_FALSE(room.maker->ended()) << room.prefix();
            continue;
        }
        // The loss reaches the maker some time after kill returns, so ended() is polled up to a
        // deadline.
        const auto deadline = std::chrono::steady_clock::now() + SECONDS_5;
        while (!room.maker->ended() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(room.maker->ended()) << "a room of the server that is gone";
    }
    // The check per server above does not stop the test. Without this one, find_if could return
    // rooms.end(), which must not be dereferenced.
    ASSERT_GT(made_on["B"], 0);
    const std::string lost_code = std::find_if(rooms.begin(), rooms.end(), [](const meeting &m) {
                                      return m.prefix() == "B";
                                  })->maker->join_code();
    std::string why;
    EXPECT_FALSE(through_proxy(net::role::join, lost_code)->wait_welcome(SECONDS_5, why));
    // The proxy must still send B's code to B and report it gone, not hand the joiner to a server
    // that does not know the room.
    EXPECT_NE(why.find("it answered 502 Bad Gateway"), std::string::npos) << why;
    // As many tries as there are servers, so a proxy that takes them in turn gets the chance to
    // pick the dead one.
    for (int i = 0; i < 3; ++i) {
        const auto maker = through_proxy(net::role::create, "", net::SEAT_1);
        ASSERT_TRUE(maker->wait_welcome(SECONDS_5, why)) << "a new room with B gone: " << why;
        EXPECT_NE(net::code_prefix(maker->join_code()), "B");
    }
}

// The HTTPS block passes requests to the servers too (the page, /health).
TEST_F(BehindNginx, TheHttpsBlockReachesAServer) {
    // -quiet keeps session details out of the output and also stops s_client from quitting when
    // its input ends, which printf's does at once. Connection: close then ends the exchange after
    // the answer.
    const auto answer = test_support::run_program(
        {"/bin/sh", "-c",
         std::string("printf 'GET /health HTTP/1.1\\r\\nHost: localhost\\r\\nConnection: "
                     "close\\r\\n\\r\\n' | ") +
             OPENSSL + " s_client -quiet -connect 127.0.0.1:" + std::to_string(tls_port) +
             " 2>/dev/null"},
        scratch.path(), {}, SECONDS_5);
    // rfind from position 0 can match nowhere but at the start, so this tests how the answer
    // begins.
    EXPECT_EQ(answer.out.rfind("HTTP/1.1 200", 0), 0u) << answer.out << answer.err;
    EXPECT_NE(answer.out.find("\r\n\r\nok\n"), std::string::npos) << answer.out;
}

} // namespace
