// A client session on a thread of its own beside the game, for the desktop
// and the harness: its link reports to an inbox from the link's thread, the
// session's thread takes the inbox and runs the reconnect pauses on the steady
// clock, and the game's thread takes keys and types under one lock. Whenever a
// key or the end arrives it calls the waker the key source gave it.
#pragma once

#include "netplay/room.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace netplay {

class room_client final : public room, private link_events {
  public:
    using link_maker = std::function<std::unique_ptr<link>(link_events &)>;

    // Makes the link and connects at once; `code` is empty to create a room,
    // `seats` those asked for (net::hello's).
    room_client(net::role wanted, std::string code, const link_maker &make_link,
                reconnect_policy policy = {}, std::uint8_t seats = 0);
    ~room_client() override;
    room_client(const room_client &) = delete;
    room_client &operator=(const room_client &) = delete;

    // Waits, at most `limit`, for the room's welcome; false with the reason
    // if it was refused or could not be reached.
    bool wait_welcome(std::chrono::milliseconds limit, std::string &why);
    std::uint32_t clock_value() const override;
    std::string join_code() const;
    std::string watch_code() const;
    bool player() const;
    std::uint8_t seats() const;

    // The log's next key, with its position and the seats it came from.
    std::optional<net::sequenced_key> poll() override;
    bool ended() const override;
    std::string fault() const override;
    void type(int code) override;
    void key_wait(std::uint64_t digest) override;
    std::size_t taken() const override;
    std::size_t logged() const override;
    std::size_t catch_up_length() const override;
    room_status status() const override;
    room_view view() const override;
    void set_waker(std::function<void()> wake) override;
    void leave();

  private:
    struct report {
        int connection;
        bool ended;
        net::bytes message;
        std::string reason;
    };

    void arrived(int connection, net::bytes message) override;
    void ended(int connection, std::string reason) override;
    void run();
    void wake();
    long now_ms() const;

    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::unique_ptr<link> link_;
    mutable std::mutex mutex_; // the session's
    std::condition_variable changed_;
    std::unique_ptr<client_session> session_;
    std::mutex waker_mutex_; // held while the waker runs, so a new one never meets the old
    std::function<void()> wake_;

    std::mutex inbox_mutex_; // never held while the session's is wanted
    std::condition_variable inbox_changed_;
    std::deque<report> inbox_;
    bool stopping_ = false;
    std::atomic<long> due_ms_{-1}; // the session's, for its thread's waits
    std::thread thread_;
};

} // namespace netplay
