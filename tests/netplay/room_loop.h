// A sequencer on a thread of its own with no socket at all: clients in the
// test's process reach it through the loopback link, as the host's own client
// reaches the server it runs.
#pragma once

#include "net/local_clients.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace netplay_test {

class room_loop final : public net::local_clients, private net::outbox {
  public:
    explicit room_loop(net::sequencer_limits limits = {});
    ~room_loop() override;

    net::client_id connect_local(net::local_client client) override;
    void send_local(net::client_id client, net::bytes message) override;
    void close_local(net::client_id client) override;

  private:
    void send(net::client_id client, net::bytes message) override;
    void close(net::client_id client) override;
    void post(std::function<void()> work);
    void run();

    net::sequencer sequencer_;
    std::map<net::client_id, net::local_client> clients_; // on the loop only
    net::client_id next_id_ = 1;                          // under the lock
    std::mutex lock_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> work_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace netplay_test
