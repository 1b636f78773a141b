// The address's host and port taken apart, every part checked whole.
#include "host_address.h"

#include <cstdlib>

namespace cli {

// Splits the text into host and port first and checks both parts afterwards, so bracketed and
// plain forms share the same tests. A plain text splits at its first colon, while a bracketed host
// may hold colons itself. Without a port in the text, port keeps the caller's value, so a default
// can be set beforehand. On failure host may already be overwritten.
bool parse_host(const std::string &text, std::string &host, unsigned short &port,
                std::string &why) {
    std::string port_text;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            why = "'" + text + "' opens a [ without closing it";
            return false;
        }
        host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') {
                why = "'" + text + "': a port follows ] after a colon";
                return false;
            }
            // In [::1]:80 the ] is at index 4, so the port text starts at 6.
            port_text = text.substr(close + 2);
        }
    } else {
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        if (colon != std::string::npos) {
            port_text = text.substr(colon + 1);
        }
    }
    const bool host_ok =
        !host.empty() && host.size() <= 253 && host.find_first_of(" /\\@?#") == std::string::npos;
    if (!host_ok) {
        why = "'" + text + "' is not HOST or HOST:PORT";
        return false;
    }
    if (text.find(':') != std::string::npos && text.front() != '[' && port_text.empty()) {
        why = "'" + text + "' has a colon but no port";
        return false;
    }
    if (!port_text.empty()) {
        const bool digits =
            port_text.size() <= 5 && port_text.find_first_not_of("0123456789") == std::string::npos;
        // At most five digits reach strtol, which cannot overflow on them. Other text becomes 0,
        // so one range test refuses both 70000 and 8x.
        const long value = digits ? std::strtol(port_text.c_str(), nullptr, 10) : 0;
        if (value < 1 || value > 65535) {
            why = "the port in '" + text + "' is not a number from 1 to 65535";
            return false;
        }
        port = static_cast<unsigned short>(value);
    }
    return true;
}

} // namespace cli
