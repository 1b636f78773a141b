// The room server's command line: one table of options, from which the
// parsing, --help and its manual page are made.
#pragma once

#include "cli/option_table.h"
#include "net/websocket/server.h"

#include <string>
#include <vector>

struct server_options {
    bool help = false;
    bool version = false;
    net::server_settings settings;
};

// The rows of the command line, each storing into `options`.
std::vector<cli::option> server_option_table(server_options &options);

// The text --help prints.
std::string server_usage();
