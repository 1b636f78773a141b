// The sequencer on the network: one TCP port serving WebSocket connections at
// /ws and, when given a folder, the web page's files at every other path.
// Boost.Beast stays inside net/websocket/, which alone pays its compile time.
#pragma once

#include "net/local_clients.h"
#include "net/sequencer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

struct server_settings {
    std::string bind = "0.0.0.0"; // every interface, so that a friend can reach it
    unsigned short port = 0;      // 0: any free port
    std::optional<std::string> web_dir;
    // Origins a browser's page may open the socket from ("https://example.org");
    // none: the bound address, and the Host when it is an IP literal or localhost.
    std::vector<std::string> origins;
    // A reverse proxy whose X-Forwarded-For names the address its clients count against.
    std::optional<std::string> trusted_proxy;
    bool metrics = false; // the counters at /metrics
    std::string prefix;   // starts every room's code; the socket is at /ws/PREFIX too (net/codes.h)
    std::size_t connections = 4096;                 // open connections of every kind at once
    std::size_t connections_per_address = 64;       // of them from one address (an IPv6 /64)
    std::size_t requests_per_address = 16;          // HTTP requests of one address not yet answered
    std::size_t queue_cap = 4 * SERVER_MESSAGE_CAP; // what a slow reader may fall behind
    int send_buffer = 0;  // each socket's kernel send buffer in bytes; 0 leaves the system's
    long idle_ms = 30000; // a socket that sends nothing is pinged after half of this, then closed
    sequencer_limits limits; // its handshake time also bounds the HTTP request
};

// It also takes clients in its own process (the host's), with no socket.
class server final : public local_clients {
  public:
    // Binds and listens, with the open-file limit raised to what the
    // connection cap needs; throws std::runtime_error with one line if it cannot.
    explicit server(const server_settings &settings);
    ~server() override;
    server(const server &) = delete;
    server &operator=(const server &) = delete;

    unsigned short port() const;
    // Serves until stop() or the end of a drain(); call it on one thread.
    void run();
    // Ends run() at once; safe from any thread.
    void stop();
    // Takes no one new, tells every room the server is restarting, closes
    // them, then ends run() (after at most a few seconds); safe from any thread.
    void drain();

    client_id connect_local(local_client client) override;
    void send_local(client_id client, bytes message) override;
    void close_local(client_id client) override;

  private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

} // namespace net
