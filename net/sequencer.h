// The sequencer: rooms of clients sharing one keyboard. Every key a player
// types is appended to its room's log and sent, in log order, to every client
// of the room. It knows no sockets: a transport reports connections (with the
// address each counts against) and messages, and carries out what the
// sequencer sends through an outbox.
#pragma once

#include "net/protocol.h"
#include "net/room.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace net {

using client_id = std::uint64_t;

// Where the sequencer's messages go; the transport sends them in order, and
// closes a connection after what was sent to it before the close. A send or
// close never calls back into the sequencer.
class outbox {
  public:
    virtual ~outbox() = default;
    virtual void send(client_id client, bytes message) = 0;
    // The same message to each of `clients`, in order.
    virtual void send_to(const std::vector<client_id> &clients, const bytes &message) {
        for (const client_id client : clients) {
            send(client, message);
        }
    }
    virtual void close(client_id client) = 0;
    // One line for the server's log.
    virtual void note(const std::string &line) { (void)line; }
};

struct sequencer_limits {
    std::size_t rooms = 2000;
    std::size_t rooms_per_address = 16;  // rooms an address made that still exist
    std::size_t hellos_per_address = 16; // an address's sockets still waiting for their hello
    long handshake_ms = 5000;            // from connection to hello
    long empty_room_ms = 20000;          // an empty room waits this long for a reconnect
    double keys_per_second = 40;         // a token's sustained typing...
    double key_burst = 400;              // ...and how far ahead of it a paste may run
    long seat_kept_ms = 5000; // a seat waits this long for its token before a new one may take it
};

// What happened since the start, for the server's counters page.
struct sequencer_counters {
    std::array<std::uint64_t, LAST_FAULT + 1> refused{}; // connections closed, by reason
    std::uint64_t rooms_made = 0;
    std::uint64_t rooms_ended = 0; // by a desync, a full log or a restart
    std::uint64_t keys = 0;
    std::uint64_t watcher_digests = 0;
};

class sequencer {
  public:
    // `prefix` starts every code this sequencer makes (net/codes.h), and a
    // hello with a code of another prefix is refused: it names another server.
    sequencer(outbox &out, sequencer_limits limits, std::function<std::uint32_t()> clock_value,
              std::string prefix = {});

    // `address` is what the per-address caps count against (an IPv6 address
    // by its /64).
    void connected(client_id client, long now_ms, const std::string &address);
    void received(client_id client, const std::uint8_t *data, std::size_t size, long now_ms);
    // Closes a client for a fault the transport found (a text frame).
    void refuse(client_id client, fault reason, const std::string &text);
    void disconnected(client_id client);
    // Ends handshakes that took too long and removes rooms left empty; the
    // transport calls it now and then.
    void expire(long now_ms);
    // Ends every room and handshake with `text`: the server is going away.
    void close_all(const std::string &text);

    std::size_t room_count() const { return rooms_.size(); }
    std::size_t client_count() const { return clients_.size(); }
    const sequencer_counters &counters() const { return counters_; }

  private:
    struct client_state {
        long connected_ms = 0;
        std::string address;
        std::shared_ptr<room> in; // null until the hello is accepted
        role as = role::join;
        std::uint64_t token = 0;
        std::uint8_t seats = 0; // the room's seats it holds
        long last_digest = -1;
    };
    struct address_use {
        std::size_t rooms = 0;
        std::size_t waiting = 0; // sockets before their hello
    };

    void greet(client_id client, client_state &state, const hello &message, long now_ms);
    std::uint8_t seat(room &in, const hello &message, long now_ms) const;
    void replace_same_token(const room &in, std::uint64_t token);
    std::shared_ptr<room> make_room(const std::string &address);
    void type(client_id client, client_state &state, std::uint8_t code, long now_ms);
    void compare(client_id client, client_state &state, const digest &message);
    void tell_watchers_agreed(room &in, const digest &message);
    void end_room(std::shared_ptr<room> ending, fault reason, const std::string &text);
    void remove_room(const std::shared_ptr<room> &gone);
    void leave(client_id client);
    void broadcast(const room &to, const bytes &message);
    void announce(const room &to);
    void greeted_or_gone(const client_state &state);
    void forget_if_idle(const std::string &address);
    std::shared_ptr<room> find(role wanted, const std::string &code) const;

    outbox &out_;
    sequencer_limits limits_;
    std::function<std::uint32_t()> clock_value_;
    std::string prefix_;
    std::map<client_id, client_state> clients_;
    std::vector<client_id> awaiting_hello_; // connected with no hello yet, at the last expire
    std::vector<std::shared_ptr<room>> rooms_;
    std::map<std::string, address_use> addresses_;
    std::uint64_t next_serial_ = 1;
    sequencer_counters counters_;
    long latest_ms_ = 0; // the latest time a call gave, for what happens in one without it
};

} // namespace net
