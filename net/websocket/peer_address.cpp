// Addresses as the caps count them.
#include "peer_address.h"

namespace net {

// Makes the keys under which connections and requests are counted: address_key turns an address
// into text, and forwarded_for finds the client's address in a proxied request for the session to
// pass on to it.
std::string address_key(const boost::asio::ip::address &peer) {
    if (peer.is_v4()) {
        return peer.to_string();
    }
    const boost::asio::ip::address_v6 six = peer.to_v6();
    if (six.is_v4_mapped()) {
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, six).to_string();
    }
    // Clearing bytes 8 to 15 gives 2001:db8:1:2::5 and 2001:db8:1:2::9 the same key.
    boost::asio::ip::address_v6::bytes_type prefix = six.to_bytes();
    for (std::size_t at = 8; at < prefix.size(); ++at) {
        prefix[at] = 0;
    }
    return boost::asio::ip::address_v6(prefix).to_string() + "/64";
}

std::optional<boost::asio::ip::address> forwarded_for(const request_head &request) {
    std::string last;
    const auto fields = request.equal_range("X-Forwarded-For");
    for (auto field = fields.first; field != fields.second; ++field) {
        last = std::string(field->value());
    }
    // "a, b" gives " b". A missing header or a trailing comma leaves nothing, hence nullopt below.
    std::string entry = last.substr(last.rfind(',') == std::string::npos ? 0 : last.rfind(',') + 1);
    const std::size_t start = entry.find_first_not_of(" \t");
    const std::size_t end = entry.find_last_not_of(" \t");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    entry = entry.substr(start, end - start + 1);
    // Brackets are dropped because make_address wants "::1", not "[::1]". An entry with a port
    // fails to parse.
    if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']') {
        entry = entry.substr(1, entry.size() - 2);
    }
    boost::system::error_code error;
    const boost::asio::ip::address address = boost::asio::ip::make_address(entry, error);
    if (error) {
        return std::nullopt;
    }
    return address;
}

} // namespace net
