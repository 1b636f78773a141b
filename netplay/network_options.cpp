// --create HOST[:P], --join HOST[:P] CODE, --watch HOST[:P] CODE, --share I/N
// and --stop-after N, each checked whole.
#include "network_options.h"

#include "net/codes.h"

#include <cstdlib>

namespace netplay {

namespace {

bool whole_number(const std::string &text, long most, long &value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::strtol(text.c_str(), nullptr, 10);
    return value <= most;
}

bool take_room(const std::vector<std::string> &arguments, std::size_t &at, net::role wanted,
               network_options &options, std::string &error) {
    const std::string &name = arguments[at];
    const std::size_t values = wanted == net::role::create ? 1 : 2;
    if (at + values >= arguments.size()) {
        error = name + (values == 1 ? " needs HOST[:PORT]" : " needs HOST[:PORT] and a code");
        return false;
    }
    if (options.room) {
        error = "--create, --join and --watch: only one of them";
        return false;
    }
    room_address room;
    room.wanted = wanted;
    if (!parse_host(arguments[at + 1], room.host, room.port, error)) {
        return false;
    }
    if (values == 2) {
        room.code = arguments[at + 2];
        if (!net::well_formed_code(room.code)) {
            error = name + ": '" + room.code + "' is not a room code (12 letters and digits)";
            return false;
        }
    }
    options.room = room;
    at += values;
    return true;
}

bool take_share(const std::string &text, network_options &options, std::string &error) {
    const std::size_t slash = text.find('/');
    long turn = 0;
    long of = 0;
    const bool read = slash != std::string::npos && whole_number(text.substr(0, slash), 64, turn) &&
                      whole_number(text.substr(slash + 1), 64, of);
    if (!read || of < 1 || turn >= of) {
        error = "--share needs I/N with 0 <= I < N <= 64, not '" + text + "'";
        return false;
    }
    options.turn = static_cast<int>(turn);
    options.of = static_cast<int>(of);
    return true;
}

} // namespace

bool take_network_options(std::vector<std::string> &arguments, network_options &options,
                          std::string &error) {
    std::vector<std::string> rest;
    bool shared = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string &name = arguments[at];
        const bool takes_value = name == "--share" || name == "--stop-after";
        if (takes_value && at + 1 == arguments.size()) {
            error = name + " needs a value";
            return false;
        }
        if (name == "--create" || name == "--join" || name == "--watch") {
            const net::role wanted = name == "--create" ? net::role::create
                                     : name == "--join" ? net::role::join
                                                        : net::role::watch;
            if (!take_room(arguments, at, wanted, options, error)) {
                return false;
            }
        } else if (name == "--share") {
            if (!take_share(arguments[++at], options, error)) {
                return false;
            }
            shared = true;
        } else if (name == "--stop-after") {
            long count = 0;
            if (!whole_number(arguments[++at], static_cast<long>(net::LOG_CAP), count)) {
                error = "--stop-after needs a number of keys up to " + std::to_string(net::LOG_CAP);
                return false;
            }
            options.stop_after = static_cast<std::size_t>(count);
        } else {
            rest.push_back(name);
        }
    }
    if ((shared || options.stop_after) && !options.room) {
        error = "--share and --stop-after go with --create, --join or --watch";
        return false;
    }
    if (shared && options.room->wanted == net::role::watch) {
        error = "--share: a watcher types nothing";
        return false;
    }
    arguments = std::move(rest);
    return true;
}

const char *network_usage() {
    return "network play (the keys come from a room on a skyhurlers-server):\n"
           "  --create HOST[:P]      make a room and play in it; prints its codes\n"
           "  --join HOST[:P] CODE   play in a room\n"
           "  --watch HOST[:P] CODE  watch a room\n"
           "  --share I/N            type the --keys script's keys I, I+N, I+2N, ...\n"
           "  --stop-after N         end when the game waits for key N (default: the\n"
           "                         script's length; a watcher without it watches to the end)\n";
}

} // namespace netplay
