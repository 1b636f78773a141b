// A TCP relay on loopback between clients and the server, which the test can
// cut: every connection through it ends at once, as when a link goes down.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace netplay_test {

class relay {
  public:
    explicit relay(unsigned short server_port);
    ~relay();
    relay(const relay &) = delete;
    relay &operator=(const relay &) = delete;

    unsigned short port() const { return port_; }
    // Ends every connection relayed so far; new ones are relayed again.
    void cut();

  private:
    void accept_loop();
    void pump(int client, int server);

    unsigned short server_port_;
    unsigned short port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::vector<int> open_;
    std::vector<std::thread> pumps_;
    std::thread acceptor_;
};

} // namespace netplay_test
