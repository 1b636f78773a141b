// A room with a long log, for a page's late join (the browser test and the
// web figure): skyhurlers-server's own server in this process, on loopback,
// with no typing allowance (a person's 40 keys a second would take minutes to
// fill it), and a room its maker fills at once through a loopback client. The
// log is the nine-fall match of MATCH_KEYS (the harness's --keys text, ending
// with the "n" to "Play again?") played again and again ("y" to it and to "Same
// settings?", then the match's keys after its names and four settings) to
// COUNT keys; the game then waits for one more. The keys are written to
// KEYS_FILE as raw bytes (the harness's --keys-file) for the local run.
//
// Prints "room JOIN WATCH CLOCK PORT" once the log is whole, then serves
// WEB_DIR and the room until it is ended by a signal (at most 10 minutes).
//
//     skyhurlers_long_room WEB_DIR MATCH_KEYS COUNT KEYS_FILE
#include "harness/options.h"
#include "net/websocket/server.h"
#include "netplay/loopback_link.h"
#include "netplay/room_client.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr auto FILL_LIMIT = std::chrono::seconds(60);
constexpr auto SERVE_LIMIT = std::chrono::minutes(10);
constexpr int SETUP_ENTERS = 6; // the two names and the four settings

int fail(const std::string &why) {
    std::fprintf(stderr, "long_room: %s\n", why.c_str());
    return 1;
}

// The match's keys again and again to `count`; empty if the match is not one that ends with "n".
std::string long_script(const std::string &match, std::size_t count) {
    if (match.empty() || match.back() != 'n') {
        return {};
    }
    std::size_t after_setup = 0;
    for (int enters = 0; enters < SETUP_ENTERS; ++enters) {
        after_setup = match.find('\r', after_setup);
        if (after_setup == std::string::npos) {
            return {};
        }
        ++after_setup;
    }
    const std::string once_more = "yy" + match.substr(after_setup, match.size() - 1 - after_setup);
    std::string script = match.substr(0, match.size() - 1);
    while (script.size() < count) {
        script += once_more;
    }
    script.resize(count);
    return script;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        return fail("usage: skyhurlers_long_room WEB_DIR MATCH_KEYS COUNT KEYS_FILE");
    }
    std::string match;
    std::string why;
    if (!harness::decode_keys(argv[2], match, why)) {
        return fail("MATCH_KEYS: " + why);
    }
    const unsigned long count = std::stoul(argv[3]);
    if (count == 0 || count > net::LOG_CAP) {
        return fail("COUNT must be 1 to " + std::to_string(net::LOG_CAP));
    }
    const std::string script = long_script(match, count);
    if (script.empty()) {
        return fail("MATCH_KEYS must be a whole match that ends with the n to \"Play again?\"");
    }
    std::ofstream(argv[4], std::ios::binary) << script;

    net::server_settings settings;
    settings.bind = "127.0.0.1";
    settings.web_dir = argv[1];
    settings.limits.keys_per_second = 1e9;
    settings.limits.key_burst = 1e9;
    net::server server(settings);
    std::thread serving([&server] { server.run(); });
    {
        netplay::room_client maker(
            net::role::create, "",
            [&server](netplay::link_events &events) {
                return std::make_unique<netplay::loopback_link>(server, events);
            },
            {}, net::BOTH_SEATS);
        const bool welcomed = maker.wait_welcome(std::chrono::seconds(10), why);
        if (welcomed) {
            for (const char key : script) {
                maker.type(static_cast<unsigned char>(key));
            }
            const auto until = std::chrono::steady_clock::now() + FILL_LIMIT;
            while (maker.logged() < script.size() && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (!welcomed || maker.logged() < script.size()) {
            server.stop();
            serving.join();
            return fail(welcomed ? "the room did not log every key in time" : why);
        }
        std::printf("room %s %s %u %u\n", maker.join_code().c_str(), maker.watch_code().c_str(),
                    static_cast<unsigned>(maker.clock_value()),
                    static_cast<unsigned>(server.port()));
        std::fflush(stdout);
        std::this_thread::sleep_for(SERVE_LIMIT);
    }
    server.stop();
    serving.join();
    return 0;
}
