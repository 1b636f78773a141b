// The sequencer on the network: one TCP port serving WebSocket connections at
// /ws and, when given a folder, the web page's files at every other path.
// Boost.Beast stays inside server.cpp, which alone pays its compile time.
#pragma once

#include "net/local_clients.h"
#include "net/sequencer.h"

#include <memory>
#include <optional>
#include <string>

namespace net {

struct server_settings {
    std::string bind = "0.0.0.0"; // every interface, so that a friend can reach it
    unsigned short port = 0;      // 0: any free port
    std::optional<std::string> web_dir;
    std::size_t connections = 4096; // open connections of every kind at once
    sequencer_limits limits;        // its handshake time also bounds the HTTP request
};

// It also takes clients in its own process (the host's), with no socket.
class server final : public local_clients {
  public:
    // Binds and listens; throws std::runtime_error with one line if it cannot.
    explicit server(const server_settings &settings);
    ~server() override;
    server(const server &) = delete;
    server &operator=(const server &) = delete;

    unsigned short port() const;
    // Serves until stop(); call it on one thread.
    void run();
    // Ends run(); safe from any thread.
    void stop();

    client_id connect_local(local_client client) override;
    void send_local(client_id client, bytes message) override;
    void close_local(client_id client) override;

  private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

} // namespace net
