// The manual pages' options and keys, made at build time from the very tables
// that make each program's --help, so the pages never fall behind them:
//   skyhurlers-manual skyhurlers|skyhurlers-headless|skyhurlers-server options|keys
// prints that part of the page in roff; status 2 for anything else.
#include "app/desktop_options.h"
#include "app/server_options.h"
#include "harness/options.h"
#include "netplay/network_options.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The harness's whole command line, as its main function puts it together.
std::vector<cli::option> harness_rows(harness::harness_options &options,
                                      netplay::network_options &network) {
    std::vector<cli::option> more = netplay::harness_network_rows(network);
    const std::vector<cli::option> rooms = netplay::room_option_rows(network);
    more.insert(more.end(), rooms.begin(), rooms.end());
    return harness::harness_option_table(options, more);
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() != 2) {
        std::fputs("usage: skyhurlers-manual PROGRAM options|keys\n", stderr);
        return 2;
    }
    const std::string &program = arguments[0];
    const std::string &part = arguments[1];
    std::string page;
    if (program == "skyhurlers" && part == "options") {
        desktop_options options;
        page = cli::manual_options(desktop_option_table(options));
    } else if (program == "skyhurlers" && part == "keys") {
        std::vector<cli::key_row> keys = desktop_keys();
        const std::vector<cli::key_row> playing = playback_keys();
        keys.insert(keys.end(), playing.begin(), playing.end());
        page = cli::manual_keys(keys);
    } else if (program == "skyhurlers-headless" && part == "options") {
        harness::harness_options options;
        netplay::network_options network;
        page = cli::manual_options(harness_rows(options, network));
    } else if (program == "skyhurlers-server" && part == "options") {
        server_options options;
        page = cli::manual_options(server_option_table(options));
    } else {
        std::fprintf(stderr, "skyhurlers-manual: no %s for %s\n", part.c_str(), program.c_str());
        return 2;
    }
    std::fputs(page.c_str(), stdout);
    return 0;
}
