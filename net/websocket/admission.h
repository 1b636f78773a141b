// The connection caps of the server's every event loop at once: open
// connections, and each address's open connections and unanswered HTTP
// requests. One lock, taken only when a connection comes, is counted or goes
// (on whichever loop it then lives), never for a message.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace net {

class admission {
  public:
    admission(std::size_t connections, std::size_t per_address, std::size_t requests_per_address)
        : connections_(connections), per_address_(per_address),
          requests_per_address_(requests_per_address) {}

    // The refusal for one more connection (of `address`, when it is known), empty if it may come.
    std::string full() const;
    std::string over_cap(const std::string &address) const;

    void opened();
    void closed(const std::string &address); // `address` empty if it was never counted
    void count(const std::string &address);  // an open connection of `address`
    void requested(const std::string &address);
    void answered(const std::string &address);
    std::size_t open() const;

  private:
    static void give_back(std::map<std::string, std::size_t> &counts, const std::string &address);

    const std::size_t connections_;
    const std::size_t per_address_;
    const std::size_t requests_per_address_;
    mutable std::mutex lock_;
    std::size_t open_ = 0;
    std::map<std::string, std::size_t> connections_of_; // open connections of each address
    std::map<std::string, std::size_t> requests_of_;    // unanswered HTTP requests of each
};

} // namespace net
