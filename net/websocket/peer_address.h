// Who a connection counts as for the per-address caps: its peer's address,
// an IPv6 one by its /64 (what one subscriber gets), or behind a trusted
// proxy the address the proxy appended to X-Forwarded-For.
#pragma once

#include "net/websocket/http_request.h"

#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string>

namespace net {

// "192.0.2.7", "2001:db8:1:2::/64"; an IPv4-mapped IPv6 address as IPv4.
std::string address_key(const boost::asio::ip::address &peer);

// The last address of the last X-Forwarded-For header, if it is one.
std::optional<boost::asio::ip::address> forwarded_for(const request_head &request);

} // namespace net
