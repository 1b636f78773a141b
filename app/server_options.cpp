// The rows of the room server's command line and its help text.
#include "app/server_options.h"

#include "net/codes.h"

#include <sys/stat.h>

namespace {

// Builds the option table that parsing, help and the manual page share. Each row pairs its help
// text with a function that checks the typed value and stores it straight into the caller's
// server_options. A row that refuses returns false with a message and leaves its setting as it
// was. The table therefore works only as long as the options object it was made for. This function
// vets --web by looking for an index.html that is a regular file.
bool has_page(const std::string &dir) {
    struct stat info {};
    return stat((dir + "/index.html").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::vector<cli::option> server_option_table(server_options &options) {
    // The functions below capture this reference, which stands for the caller's object, so they
    // remain usable after this function has returned.
    net::server_settings &settings = options.settings;
    std::vector<cli::option> rows = {
        cli::flag("--help", "print this help and end", options.help),
        cli::flag("--version", "print the game's version and end", options.version),
        {"--port", "P", "the port for the page and the game's sockets (default 8080, 0 any free)",
         [&settings](const std::string &value, std::string &error) {
             long port = 0;
             // Port 0 is allowed and leaves the choice to the system.
             if (!cli::whole_number("--port", value, 0, 65535, port, error)) {
                 return false;
             }
             // The range check above makes this narrowing lossless.
             settings.port = static_cast<unsigned short>(port);
             return true;
         }},
        {"--bind", "ADDR", "listen on this address only (default: every interface)",
         [&settings](const std::string &value, std::string &) {
             settings.bind = value;
             return true;
         }},
        {"--web", "DIR", "serve the browser build in DIR (tools/build-web.sh makes it)",
         [&settings](const std::string &value, std::string &error) {
             // Checked while parsing, so a wrong folder is refused before the server starts
             // listening.
             if (!has_page(value)) {
                 error = "--web " + value + ": no index.html there (tools/build-web.sh DIR)";
                 return false;
             }
             settings.web_dir = value;
             return true;
         }},
        {"--origin", "URL",
         "a page at URL (https://example.org) may open the game's socket;\n"
         "again for more (default: the bound address, and the Host\n"
         "the page was loaded from when that is an IP address or localhost)",
         [&settings](const std::string &value, std::string &) {
             // Added to the list, where the other rows overwrite: giving --origin twice keeps both
             // pages.
             settings.origins.push_back(value);
             return true;
         },
         0, true},
        {"--trusted-proxy", "ADDR",
         "a reverse proxy at ADDR: its X-Forwarded-For names the client\n"
         "the per-address caps count (from no one else)",
         [&settings](const std::string &value, std::string &) {
             settings.trusted_proxy = value;
             return true;
         }},
        {"--prefix", "LETTERS",
         "start every room's code with LETTERS (one to four of 0-9 A-Z\n"
         "but I L O U) and take only such codes: the name of this server\n"
         "among several behind a proxy that sends /ws/LETTERS here",
         [&settings](const std::string &value, std::string &error) {
             // The normalised form is what gets checked and stored, while the error quotes the
             // text as typed.
             const std::string prefix = net::normal_code(value);
             // Empty is refused because an empty prefix stands for a server without one; leaving
             // the option out is the way to get that.
             if (prefix.empty() || !net::well_formed_prefix(prefix)) {
                 error = "--prefix needs one to four of 0-9 A-Z but I L O U, not '" + value + "'";
                 return false;
             }
             settings.prefix = prefix;
             return true;
         }},
        cli::flag("--metrics", "the server's counters as text at /metrics", settings.metrics),
        {"--rooms", "N",
         "rooms this process holds at once (default 2000); one process a core\n"
         "behind a proxy holds N each",
         [&settings](const std::string &value, std::string &error) {
             long rooms = 0;
             // At least 1, so neither a zero nor a negative number reaches the unsigned cast
             // below.
             if (!cli::whole_number("--rooms", value, 1, 1000000, rooms, error)) {
                 return false;
             }
             settings.limits.rooms = static_cast<std::size_t>(rooms);
             return true;
         }},
        {"--key-burst", "N",
         "keys a player may type at once, ahead of 40 a second (default 400;\nmore for a "
         "measurement that types a long log)",
         [&settings](const std::string &value, std::string &error) {
             long burst = 0;
             // The burst may not exceed net::LOG_CAP. The cap is handed over as a long because
             // whole_number takes its bounds in that type.
             if (!cli::whole_number("--key-burst", value, 1, static_cast<long>(net::LOG_CAP), burst,
                                    error)) {
                 return false;
             }
             settings.limits.key_burst = static_cast<double>(burst);
             return true;
         }},
        {"--connections", "N", "open connections of every kind at once (default 4096)",
         [&settings](const std::string &value, std::string &error) {
             long connections = 0;
             if (!cli::whole_number("--connections", value, 1, 1000000, connections, error)) {
                 return false;
             }
             settings.connections = static_cast<std::size_t>(connections);
             return true;
         }},
    };
    return rows;
}

std::string server_usage() {
    // The rows need an object to bind to, even when only their texts are wanted; this one is
    // dropped once the help is made.
    server_options unused;
    return cli::usage(
        "usage: skyhurlers-server [OPTION]...",
        "Hosts rooms for network play, and with --web serves the browser version.",
        server_option_table(unused),
        "/health answers \"ok\". SIGTERM or SIGINT tells every room the server is\n"
        "restarting, closes them and ends; a second one ends at once.\n"
        "A bad command line gives status 2, and so does a server that cannot start.\n");
}
