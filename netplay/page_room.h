// The page's network client: the session on the page's one thread, and its
// link, the page's WebSocket (platform/web/page_socket.h), which only moves
// frames. There is no thread beside the game: whatever the socket reported is
// handed to the session whenever the game asks the room for something, and the
// reconnect pauses run on the page's clock through the key source's due time.
#pragma once

#include "netplay/room.h"

#include <functional>
#include <memory>

namespace netplay {

class page_link final : public link {
  public:
    int connect(const std::string &code) override;
    void send(net::bytes message) override;
    void close() override;
};

class page_room final : public room {
  public:
    // `code` empty to create; `now_ms` is the page's clock.
    page_room(net::role wanted, std::string code, std::uint8_t seats, std::function<long()> now_ms);

    // Waits, at most `limit_ms`, for the room's welcome; false with the
    // reason if it was refused or could not be reached.
    bool wait_welcome(long limit_ms, std::string &why);
    // The room's host was reached and refused or closed the connection (as
    // against a host that is not there or never answers).
    bool refused() const { return reached_ && session_->finished(); }
    std::string join_code() const;
    std::string watch_code() const;
    bool player() const { return session_->player(); }
    void leave();

    std::uint32_t clock_value() const override;
    std::optional<net::sequenced_key> poll() override;
    bool ended() const override;
    std::string fault() const override { return session_->fault(); }
    void type(int code) override;
    void key_wait(std::uint64_t digest) override;
    std::size_t taken() const override { return session_->taken(); }
    std::size_t logged() const override { return session_->logged(); }
    std::size_t catch_up_length() const override { return session_->catch_up_length(); }
    room_status status() const override;
    room_view view() const override { return view_of(*session_, now_ms_()); }
    void set_waker(std::function<void()>) override {} // the page's socket wakes the game itself
    long due_ms() const override { return session_->due_ms(); }

  private:
    // Hands the session what the socket reported, and runs its pauses.
    void pump();

    page_link link_;
    bool reached_ = false;
    std::function<long()> now_ms_;
    std::unique_ptr<client_session> session_;
};

} // namespace netplay
