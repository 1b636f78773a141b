// Network play's figures on loopback, with a server in this process: the
// round trip of a key from one client to its arrival at both, and the time a
// late joiner of a nine-fall match's log takes to its first live picture.
// Prints them as JSON. Usage: skyhurlers_net_measure REPOSITORY
#include "game/main.h"
#include "harness/options.h"
#include "net/websocket/server.h"
#include "netplay/network_source.h"
#include "netplay/socket_link.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "tests/netplay/room_keys.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
constexpr auto LIMIT = std::chrono::seconds(5);
constexpr int ROUND_TRIPS = 2000;
constexpr int LATE_JOINS = 7;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

netplay::room_address at(unsigned short port, net::role wanted, const std::string &code) {
    return {"127.0.0.1", port, wanted, code};
}

bool welcomed(netplay::room_client &client) {
    std::string why;
    if (!client.wait_welcome(LIMIT, why)) {
        std::fprintf(stderr, "net_measure: %s\n", why.c_str());
        return false;
    }
    return true;
}

// The nine-fall match of the trace fixture, its keys decoded.
std::string nine_fall_match(const std::string &repository) {
    std::ifstream fixture(repository + "/tests/app/trace_fixture.txt");
    for (std::string line; std::getline(fixture, line);) {
        if (line.rfind("long-match-02\t", 0) == 0) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');) {
                fields.push_back(cell);
            }
            std::string keys;
            std::string error;
            if (fields.size() > 3 && harness::decode_keys(fields[3], keys, error)) {
                return keys;
            }
        }
    }
    return "";
}

// Milliseconds from one player's key to its arrival at both players.
std::vector<double> round_trips(unsigned short port) {
    const auto host_room = netplay::join_over_socket(at(port, net::role::create, ""));
    netplay::room_client &host = *host_room;
    if (!welcomed(host)) {
        return {};
    }
    const auto friend_room = netplay::join_over_socket(at(port, net::role::join, host.join_code()));
    netplay::room_client &friend_ = *friend_room;
    if (!welcomed(friend_)) {
        return {};
    }
    std::vector<double> times;
    for (int i = 0; i < ROUND_TRIPS; ++i) {
        const auto sent = clock_type::now();
        host.type(i & 0xFF);
        if (!netplay_test::key_within(host, LIMIT) || !netplay_test::key_within(friend_, LIMIT)) {
            std::fprintf(stderr, "net_measure: key %d did not come back\n", i);
            return {};
        }
        times.push_back(ms_since(sent));
    }
    return times;
}

// Joins a room whose log holds a whole match and plays it to the first wait
// after the log's keys: then the picture is the live one.
double late_join(unsigned short port, const std::string &join_code) {
    const auto start = clock_type::now();
    const auto late_room = netplay::join_over_socket(at(port, net::role::join, join_code));
    netplay::room_client &late = *late_room;
    if (!welcomed(late)) {
        return -1;
    }
    pc::headless::script_keys nothing("");
    netplay::network_source keys(late, nothing);
    pc::headless::backend headless(keys, static_cast<long>(late.clock_value()));
    double live_ms = -1;
    headless.on_key_wait([&] {
        if (!keys.catching_up()) {
            live_ms = ms_since(start);
            throw pc::quit{};
        }
    });
    pc::run(headless, [] { GameMain(); });
    return live_ms;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: skyhurlers_net_measure REPOSITORY\n");
        return 2;
    }
    // All but the last key ("n" to "Play again?"), so the game waits for one more.
    std::string match = nine_fall_match(".");
    if (!match.empty()) {
        match.pop_back();
    }
    if (match.empty()) {
        std::fprintf(stderr, "net_measure: no nine-fall match in tests/app/trace_fixture.txt\n");
        return 1;
    }
    net::server_settings settings;
    settings.bind = "127.0.0.1";
    settings.limits.key_burst = 1e9; // measuring time, not the flood cap
    net::server server(settings);
    std::thread serving([&server] { server.run(); });

    const std::vector<double> trips = round_trips(server.port());

    std::vector<double> joins;
    {
        // Closed before the server stops, so that its goodbye is answered.
        const auto host_room = netplay::join_over_socket(at(server.port(), net::role::create, ""));
        netplay::room_client &host = *host_room;
        if (welcomed(host)) {
            for (const char key : match) {
                host.type(static_cast<unsigned char>(key));
            }
            bool all_back = true;
            for (std::size_t i = 0; i < match.size() && all_back; ++i) {
                all_back = netplay_test::key_within(host, LIMIT).has_value();
            }
            for (int i = 0; all_back && i < LATE_JOINS; ++i) {
                joins.push_back(late_join(server.port(), host.join_code()));
            }
        }
    }
    server.stop();
    serving.join();
    if (trips.empty() || joins.empty() ||
        std::any_of(joins.begin(), joins.end(), [](double ms) { return ms < 0; })) {
        return 1;
    }
    std::printf("{\"round_trip_median_ms\": %.4f, \"round_trip_p99_ms\": %.4f, "
                "\"round_trips\": %d, \"late_join_ms\": %.2f, \"late_join_keys\": %zu}\n",
                quantile(trips, 0.5), quantile(trips, 0.99), ROUND_TRIPS, quantile(joins, 0.5),
                match.size());
    return 0;
}
