// The sequencer: rooms of clients sharing one keyboard. Every key a player
// types is appended to its room's log and sent, in log order, to every client
// of the room. It knows no sockets: a transport reports connections and
// messages, and carries out what the sequencer sends through an outbox.
#pragma once

#include "net/protocol.h"
#include "net/room.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace net {

using client_id = std::uint64_t;

// Where the sequencer's messages go; the transport sends them in order, and
// closes a connection after what was sent to it before the close.
class outbox {
  public:
    virtual ~outbox() = default;
    virtual void send(client_id client, bytes message) = 0;
    virtual void close(client_id client) = 0;
};

struct sequencer_limits {
    std::size_t rooms = 2000;
    long handshake_ms = 5000;    // from connection to hello
    long empty_room_ms = 20000;  // an empty room waits this long for a reconnect
    double keys_per_second = 40; // a player's sustained typing...
    double key_burst = 400;      // ...and how far ahead of it a paste may run
    long seat_kept_ms = 5000; // a seat waits this long for its token before a new one may take it
};

class sequencer {
  public:
    sequencer(outbox &out, sequencer_limits limits, std::function<std::uint32_t()> clock_value);

    void connected(client_id client, long now_ms);
    void received(client_id client, const std::uint8_t *data, std::size_t size, long now_ms);
    void disconnected(client_id client);
    // Ends handshakes that took too long and removes rooms left empty; the
    // transport calls it now and then.
    void expire(long now_ms);

    std::size_t room_count() const { return rooms_.size(); }
    std::size_t client_count() const { return clients_.size(); }
    // The room a client is in, for the tests and the host's title; null if none.
    const room *room_of(client_id client) const;

  private:
    struct client_state {
        long connected_ms = 0;
        std::shared_ptr<room> in; // null until the hello is accepted
        role as = role::join;
        std::uint64_t token = 0;
        std::uint8_t seats = 0; // the room's seats it holds
        long last_digest = -1;
        double allowance = 0; // keys it may type now
        long refilled_ms = 0;
    };

    void greet(client_id client, client_state &state, const hello &message, long now_ms);
    std::uint8_t seat(room &in, const hello &message, long now_ms) const;
    void replace_same_token(const room &in, std::uint64_t token);
    void type(client_id client, client_state &state, std::uint8_t code, long now_ms);
    void compare(client_id client, client_state &state, const digest &message);
    void refuse(client_id client, fault reason, const std::string &text);
    void end_room(std::shared_ptr<room> ending, fault reason, const std::string &text);
    void leave(client_id client);
    void broadcast(const room &to, const bytes &message);
    void announce(const room &to);
    std::shared_ptr<room> find(role wanted, const std::string &code) const;

    outbox &out_;
    sequencer_limits limits_;
    std::function<std::uint32_t()> clock_value_;
    std::map<client_id, client_state> clients_;
    std::vector<std::shared_ptr<room>> rooms_;
};

} // namespace net
