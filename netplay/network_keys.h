// The room's key stream as one client sees it: the sequenced keys in log
// order, the keys this side types sent to the sequencer, a digest at every key
// wait, and a lost connection retried by itself a bounded number of times.
#pragma once

#include "net/protocol.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace net {
class connection;
}

namespace netplay {

struct room_address {
    std::string host;
    unsigned short port = 8080;
    net::role wanted = net::role::create;
    std::string code; // empty to create
};

// HOST, HOST:PORT, [V6]:PORT; false with a reason for anything else.
bool parse_host(const std::string &text, std::string &host, unsigned short &port, std::string &why);

struct room_status {
    int players = 0;
    int watchers = 0;
    bool connected = false;
};

class network_keys {
  public:
    explicit network_keys(room_address address, int retries = 6);
    ~network_keys();
    network_keys(const network_keys &) = delete;
    network_keys &operator=(const network_keys &) = delete;

    // Waits, at most `limit`, for the room's welcome; false with the reason
    // if it was refused or could not be reached.
    bool wait_welcome(std::chrono::milliseconds limit, std::string &why);
    std::uint32_t clock_value() const;
    std::string join_code() const;
    std::string watch_code() const;
    bool player() const;

    // The next key of the log, if it has come.
    std::optional<int> poll();
    // Waits, at most `limit`, for the next key or the end.
    std::optional<int> wait_key(std::chrono::milliseconds limit);
    // No key will ever come: the session has ended and every key is taken.
    bool ended() const;
    // Why the session ended, one line; empty while it goes on or if it ended cleanly.
    std::string fault() const;

    // A key typed on this side; sent to the room, played when it comes back.
    void type(int code);
    // The game waits for key number taken(); `digest` is its state now.
    void key_wait(std::uint64_t digest);
    std::size_t taken() const;
    // How many keys of the room's log have come, taken or not.
    std::size_t logged() const;
    // The log's length when this client first joined: until it has taken that
    // many keys it is catching up and shows no picture.
    std::size_t catch_up_length() const;
    room_status status() const;
    // Called from the network's thread whenever a key or the end arrives.
    void set_waker(std::function<void()> wake);
    // Says goodbye and closes; the stream then ends once the log is taken.
    void leave();

  private:
    void connect(net::role wanted, const std::string &code);
    void arrived(int generation, net::server_message message);
    void welcomed(net::welcome message);
    void lost(int generation, const std::string &reason);
    void supervise();
    void finish(const std::string &reason);
    void wake();

    const room_address address_;
    const int retries_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<net::connection> link_;
    std::optional<net::welcome> first_welcome_;
    net::bytes log_;
    std::size_t taken_ = 0;
    long last_digest_ = -1;
    room_status status_;
    std::string fault_;
    bool finished_ = false;   // no more keys will come
    bool link_ready_ = false; // the current link's welcome has come
    bool link_lost_ = false;  // for the supervisor: make it again
    bool leaving_ = false;
    int attempts_ = 0;
    int generation_ = 0;        // which link the handlers' news is from
    const std::uint64_t token_; // this side's, for every hello
    net::bytes typed_;          // every key this side typed; the room says how many it has
    std::function<void()> wake_;
    std::thread supervisor_;
    bool stop_supervisor_ = false;
};

} // namespace netplay
