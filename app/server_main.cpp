// skyhurlers-server: rooms for network play and no game. Browsers (and the
// desktop and headless clients) meet here; with --web it serves the page too.
#include "app/server_options.h"
#include "net/websocket/server.h"
#include "versions.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the room server from command line to exit status. The options are parsed first, and --help
// or --version ends the program before any socket exists. Otherwise the main thread stays in
// server.run() while a second thread waits for signals and calls drain, then stop. The two share
// the server and the running flag, and the watcher is joined before either goes away. Bad options
// and exceptions from the server both end in status 2.
int fail(const std::string &message) {
    std::fprintf(stderr, "skyhurlers-server: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    server_options options;
    options.settings.port = 8080;
    std::string error;
    if (!cli::parse(server_option_table(options), std::vector<std::string>(argv + 1, argv + argc),
                    options.help, error)) {
        return fail(error + " (see --help)");
    }
    if (options.help) {
        std::fputs(server_usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("skyhurlers-server %s\n", versions::PACKAGE);
        return 0;
    }
    const net::server_settings &settings = options.settings;

    // SIGINT and SIGTERM are taken by a thread of their own: the first drains
    // the server, a second stops it.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    // Blocked before the server is made, because new threads inherit the mask: the signals stay
    // pending for sigwait instead of killing the process.
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    try {
        net::server server(settings);
        // Asked of the server, not the settings: with --port 0 the real number is known only now.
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
        if (!settings.prefix.empty()) {
            std::printf("  server %s: its rooms' codes start with %s, its socket is also at "
                        "/ws/%s\n",
                        settings.prefix.c_str(), settings.prefix.c_str(), settings.prefix.c_str());
        }
        std::printf("  %s\n", settings.web_dir ? ("open http://127.0.0.1:" + port +
                                                  "/ here, or this machine's address elsewhere")
                                                     .c_str()
                                               : "no page served (--web DIR serves one)");
        // When stdout is a pipe or a file it is buffered, and these lines would otherwise stay
        // unseen while the server runs.
        std::fflush(stdout);
        std::atomic<bool> running{true};
        std::thread watcher([&server, &stopping, &running] {
            int signal_number = 0;
            sigwait(&stopping, &signal_number);
            // The wake-up sent after run() has returned is no request to drain.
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
        // Cleared before the signal is sent, or the watcher could take the wake-up for a user's
        // SIGTERM. If a drain already happened, the same signal ends the second sigwait instead,
        // and stop() is called on a server that still exists because of the join.
        running = false;
        pthread_kill(watcher.native_handle(), SIGTERM);
        watcher.join();
    } catch (const std::exception &failure) {
        return fail(failure.what());
    }
    return 0;
}
