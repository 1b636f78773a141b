// One client of a room, with no I/O: the hello and its token, the resend of
// what the room lacks of this side's keys, the room's key log, the digests, the
// catch-up length and the reconnect policy. It takes the room's bytes in and
// hands its own out through a link, as the sequencer does with its outbox; the
// reconnect pauses run on the caller's clock. One thread at a time calls it.
#pragma once

#include "net/protocol.h"
#include "netplay/link.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace netplay {

struct room_status {
    int players = 0;
    int watchers = 0;
    std::uint8_t seats = 0; // the seats whose holder is in the room
    bool connected = false;
};

struct reconnect_policy {
    int retries = 6;
    long first_pause_ms = 250;    // doubled each time...
    long longest_pause_ms = 2000; // ...up to this
};

class client_session {
  public:
    // `code` is empty to create a room. `token` is this side's, kept for every
    // hello; `seats` are those asked for (net::hello's).
    client_session(link &to_room, net::role wanted, std::string code, std::uint64_t token,
                   reconnect_policy policy = {}, std::uint8_t seats = 0);

    // Connects and says hello.
    void start();
    // A message the room sent on connection `connection`.
    void received(int connection, const std::uint8_t *data, std::size_t size, long now_ms);
    // Connection `connection` has ended: `reason` is one line, empty when this side closed it.
    void lost(int connection, const std::string &reason, long now_ms);
    // Makes a lost connection again once its pause is over.
    void tick(long now_ms);
    // When tick has something to do, on the caller's clock; -1 for never.
    long due_ms() const { return reconnect_at_ms_; }

    // The next key of the log, with its position and seats, if it has come.
    std::optional<net::sequenced_key> next_key();
    // A key typed on this side; sent to the room, played when it comes back.
    void type(int code);
    // The game waits for key number taken(); `digest` is its state now. A
    // player sends it to the room; a watcher keeps it to check against the
    // players' agreed digest, and stops alone where they differ.
    void key_wait(std::uint64_t digest);
    // Says goodbye and closes; the stream then ends once the log is taken.
    void leave();

    // The room's first welcome: its codes, the clock value, the log to catch up with.
    const std::optional<net::welcome> &first_welcome() const { return first_welcome_; }
    bool player() const { return first_welcome_ && first_welcome_->granted == net::role::join; }
    // The seats this side holds (none for a watcher).
    std::uint8_t seats() const { return first_welcome_ ? first_welcome_->seats : 0; }
    // No key will ever come: the session has ended and every key is taken.
    bool ended() const { return finished_ && taken_ == log_.size(); }
    // No more keys will come (some may still wait to be taken).
    bool finished() const { return finished_; }
    // Why the session ended, one line; empty while it goes on or if it ended cleanly.
    const std::string &fault() const { return fault_; }
    // What the room said when it refused or ended this side, if it did.
    std::optional<net::fault> refusal() const { return refusal_; }
    std::size_t taken() const { return taken_; }
    // How many keys of the room's log have come, taken or not.
    std::size_t logged() const { return log_.size(); }
    // Until the game has taken this many keys it is catching up and shows nothing.
    std::size_t catch_up_length() const { return first_welcome_ ? first_welcome_->log.size() : 0; }
    const room_status &status() const { return status_; }

  private:
    void hello(net::role wanted, const std::string &code, std::uint8_t seats);
    void welcomed(net::welcome message);
    void finish(const std::string &reason);
    // A watcher's own digest or the players' at `position`; either may come first.
    void note_digest(std::map<std::uint32_t, std::uint64_t> &into, std::uint32_t position,
                     std::uint64_t hash);

    link &link_;
    const net::role wanted_;
    const std::string code_;
    const std::uint64_t token_;
    const reconnect_policy policy_;
    const std::uint8_t seats_;
    int connection_ = -1; // the link's current connection
    bool ready_ = false;  // its welcome has come
    std::optional<net::welcome> first_welcome_;
    net::bytes log_;
    net::bytes log_seats_;
    std::size_t taken_ = 0;
    long last_digest_ = -1;
    // A watcher's digests not yet checked, its own and the players' agreed,
    // each by position; neither holds more than DIGEST_WINDOW.
    std::map<std::uint32_t, std::uint64_t> own_digests_;
    std::map<std::uint32_t, std::uint64_t> agreed_digests_;
    net::bytes typed_; // every key this side typed; the room says how many it has
    room_status status_;
    std::string fault_;
    std::optional<net::fault> refusal_;
    bool finished_ = false; // no more keys will come
    bool leaving_ = false;
    int attempts_ = 0;
    long reconnect_at_ms_ = -1;
};

} // namespace netplay
