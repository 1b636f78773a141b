// skyhurlers-server: rooms for network play and no game. Browsers (and the
// desktop and headless clients) meet here; with --web it serves the page too.
#include "net/websocket/server.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const USAGE =
    "usage: skyhurlers-server [--port P] [--bind ADDR] [--web DIR] [--origin URL]...\n"
    "                         [--trusted-proxy ADDR] [--metrics]\n"
    "  --port P              the port for the page and the game's sockets (default 8080, 0 any "
    "free)\n"
    "  --bind ADDR           listen on this address only (default: every interface)\n"
    "  --web DIR             serve the browser build in DIR (tools/build-web.sh makes it)\n"
    "  --origin URL          a page at URL (https://example.org) may open the game's socket;\n"
    "                        again for more (default: the bound address, and the Host\n"
    "                        the page was loaded from when that is an IP address or localhost)\n"
    "  --trusted-proxy ADDR  a reverse proxy at ADDR: its X-Forwarded-For names the client\n"
    "                        the per-address caps count (from no one else)\n"
    "  --metrics             the server's counters as text at /metrics\n"
    "  --help                this text\n"
    "/health answers \"ok\". SIGTERM or SIGINT tells every room the server is restarting,\n"
    "closes them and ends; a second one ends at once.\n";

int fail(const std::string &message) {
    std::fprintf(stderr, "skyhurlers-server: %s\n", message.c_str());
    return 2;
}

bool parse_port(const std::string &text, unsigned short &port) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > 65535) {
        return false;
    }
    port = static_cast<unsigned short>(value);
    return true;
}

bool has_page(const std::string &dir) {
    struct stat info {};
    return stat((dir + "/index.html").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    net::server_settings settings;
    settings.port = 8080;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &name = arguments[i];
        if (name == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (name == "--metrics") {
            settings.metrics = true;
            continue;
        }
        if (name != "--port" && name != "--bind" && name != "--web" && name != "--origin" &&
            name != "--trusted-proxy") {
            return fail("unknown option '" + name + "' (see --help)");
        }
        if (i + 1 == arguments.size()) {
            return fail(name + " needs a value (see --help)");
        }
        const std::string &value = arguments[++i];
        if (name == "--port" && !parse_port(value, settings.port)) {
            return fail("--port needs a number from 0 to 65535, not '" + value + "'");
        }
        if (name == "--bind") {
            settings.bind = value;
        }
        if (name == "--origin") {
            settings.origins.push_back(value);
        }
        if (name == "--trusted-proxy") {
            settings.trusted_proxy = value;
        }
        if (name == "--web") {
            if (!has_page(value)) {
                return fail("--web " + value + ": no index.html there (tools/build-web.sh DIR)");
            }
            settings.web_dir = value;
        }
    }

    // SIGINT and SIGTERM are taken by a thread of their own: the first drains
    // the server, a second stops it.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    try {
        net::server server(settings);
        const std::string port = std::to_string(server.port());
        const bool everywhere = settings.bind == "0.0.0.0" || settings.bind == "::";
        std::printf("skyhurlers-server: listening on %s port %s\n", settings.bind.c_str(),
                    port.c_str());
        if (everywhere) {
            std::printf("  on every interface: anyone who reaches this machine on port %s can\n"
                        "  open the page and make rooms (--bind 127.0.0.1 keeps it to this "
                        "machine)\n",
                        port.c_str());
        }
        std::printf("  %s\n", settings.web_dir ? ("open http://127.0.0.1:" + port +
                                                  "/ here, or this machine's address elsewhere")
                                                     .c_str()
                                               : "no page served (--web DIR serves one)");
        std::fflush(stdout);
        std::atomic<bool> running{true};
        std::thread watcher([&server, &stopping, &running] {
            int signal_number = 0;
            sigwait(&stopping, &signal_number);
            if (!running) {
                return;
            }
            std::fprintf(stderr, "skyhurlers-server: draining: every room is told the server "
                                 "is restarting\n");
            server.drain();
            sigwait(&stopping, &signal_number);
            server.stop();
        });
        server.run();
        running = false;
        pthread_kill(watcher.native_handle(), SIGTERM);
        watcher.join();
    } catch (const std::exception &failure) {
        return fail(failure.what());
    }
    return 0;
}
