// A network address on a command line: HOST, HOST:PORT or [V6]:PORT.
#pragma once

#include <string>

namespace cli {

// The host and, if the text has one, the port; false with a reason for
// anything else (an empty host, a stray character, a port outside 1-65535).
bool parse_host(const std::string &text, std::string &host, unsigned short &port, std::string &why);

} // namespace cli
