// Hello, keys, digests and goodbyes, one message at a time; any fault of a
// client closes that client alone; players whose games differ, or a full
// log, end the room for everyone. Nothing a watcher sends changes a room.
#include "sequencer.h"

#include "codes.h"

#include <algorithm>

namespace net {

namespace {

// Chooses between two answers to a failed version check in greet. An older protocol gets the
// advice to reload or update; a newer protocol, or the same protocol with another game version,
// gets both sides' numbers. Game numbers print as high byte, dot, low byte, so 0x0203 reads as
// 2.3.
std::string version_text(const hello &message) {
    if (message.protocol < PROTOCOL_VERSION) {
        return "this page or program is older than the server: reload the page, or update the "
               "program (protocol " +
               std::to_string(message.protocol) + ", the server's " +
               std::to_string(PROTOCOL_VERSION) + ")";
    }
    return "this server plays game version " + game_version_name(GAME_VERSION) + " over protocol " +
           std::to_string(PROTOCOL_VERSION) + "; the client has game version " +
           game_version_name(message.game) + " over protocol " + std::to_string(message.protocol);
}

// The prefix is no secret: it only names the server a proxy routes the code to.
std::string other_server_text(std::string_view code, const std::string &ours) {
    const std::string_view theirs = code_prefix(code);
    const std::string mine = "this is server " + ours + ", whose codes start with " + ours;
    // A code without a prefix gets its own wording, since there is no other server to name.
    return theirs.empty() ? "that code names no server; " + mine
                          : "that code's room is on server " + std::string(theirs) + "; " + mine;
}

// Takes out each entry equal to client, and does nothing if there is none. leave relies on that:
// it calls this on both lists without asking which one held the client.
void remove_from(std::vector<std::uint64_t> &list, std::uint64_t client) {
    list.erase(std::remove(list.begin(), list.end(), client), list.end());
}

std::string hex(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "0x";
    // Goes from the top four bits down to the lowest and keeps leading zeros, so the text has 16
    // digits after 0x: 171 becomes 0x00000000000000ab. Two digests in one note therefore line up
    // digit by digit.
    for (int shift = 60; shift >= 0; shift -= 4) {
        text.push_back(digits[(value >> shift) & 0xF]);
    }
    return text;
}

} // namespace

// The prefix begins each code that make_room draws. An empty one also turns off greet's check for
// codes of other servers.
sequencer::sequencer(outbox &out, sequencer_limits limits,
                     std::function<std::uint32_t()> clock_value, std::string prefix)
    : out_(out), limits_(limits), clock_value_(std::move(clock_value)), prefix_(std::move(prefix)) {
}

// Counts the connection against its address until greeted_or_gone takes it off again, at its hello
// or when it goes. A connection over the cap gets an error and is closed without entering
// clients_, so whatever arrives from it later finds no state and is dropped.
void sequencer::connected(client_id client, long now_ms, const std::string &address) {
    // The latest time seen, which never runs backwards. leave has no time of its own and stamps
    // emptied seats with this one.
    latest_ms_ = std::max(latest_ms_, now_ms);
    address_use &use = addresses_[address];
    if (use.waiting >= limits_.hellos_per_address) {
        ++counters_.refused[static_cast<std::size_t>(fault::server_full)];
        out_.send(client,
                  encode(server_message(error{
                      fault::server_full,
                      "this address has as many connections waiting for a hello as it may"})));
        out_.close(client);
        // Looking the address up made an entry if there was none. With a cap of zero that entry
        // counts nothing and is dropped here; otherwise the waiting connections keep it. The
        // reference use must not be touched after this.
        forget_if_idle(address);
        return;
    }
    ++use.waiting;
    client_state state;
    state.connected_ms = now_ms;
    state.address = address;
    clients_[client] = std::move(state);
    awaiting_hello_.push_back(client);
}

void sequencer::received(client_id client, const std::uint8_t *data, std::size_t size,
                         long now_ms) {
    latest_ms_ = std::max(latest_ms_, now_ms);
    const auto found = clients_.find(client);
    // Messages can still arrive from a client that was refused, replaced or removed with its room;
    // they are ignored.
    if (found == clients_.end()) {
        return;
    }
    client_state &state = found->second;
    std::string why;
    const std::optional<client_message> message = decode_client(data, size, why);
    if (!message) {
        // The size only picks the reason, after decoding has failed: an undecodable message of 65
        // bytes is too_large, one of 64 is malformed. refuse erases the client's state, so the
        // reference state is dead from here on and the method has to return, as after each refusal
        // below.
        refuse(client, size > CLIENT_MESSAGE_CAP ? fault::too_large : fault::malformed,
               "the server received " + why);
        return;
    }
    // Having a room is what marks a client as greeted. greet sets it once, so a hello must come
    // first and can come only once.
    const bool greeted = state.in != nullptr;
    if (const auto *greeting = std::get_if<hello>(&*message)) {
        if (greeted) {
            refuse(client, fault::malformed, "the server received a second hello");
            return;
        }
        greet(client, state, *greeting, now_ms);
        return;
    }
    if (!greeted) {
        refuse(client, fault::malformed, "the server expected a hello first");
        return;
    }
    if (const auto *key = std::get_if<typed_key>(&*message)) {
        type(client, state, key->code, now_ms);
    } else if (const auto *report = std::get_if<digest>(&*message)) {
        compare(client, state, *report);
    } else {
        // What remains of the variant is a goodbye. The room pointer and the host test are taken
        // before leave, which erases the state they are read from.
        const std::shared_ptr<room> in = state.in;
        // Both parts are needed: the token that made the room, and seat 1 in this connection. A
        // maker sitting in no seat, or only in seat 2, says goodbye without ending the room.
        const bool host = (state.seats & SEAT_1) != 0 && state.token == in->maker;
        out_.close(client);
        leave(client);
        if (host) {
            // By now the host is out of the player list, so this error goes to the others alone.
            end_room(in, fault::host_left, "the host ended the game");
        }
    }
}

// The seats a player's hello gets, or none if it asked for what others hold.
// A token gets back the seats it held; a new one takes those asked for, or the
// first free, once no client has held them for a while.
std::uint8_t sequencer::seat(room &in, const hello &message, long now_ms) const {
    std::uint8_t held = 0;
    std::uint8_t free = 0;
    for (int at = 0; at < 2; ++at) {
        // Place 0 gives bit 1 (SEAT_1) and place 1 gives bit 2 (SEAT_2).
        const auto bit = static_cast<std::uint8_t>(1 << at);
        if (in.seat_token[at] == message.token && message.token != 0) {
            held |= bit;
        }
        // Three things must hold: nobody sits there now, somebody once did, and at least
        // seat_kept_ms has passed since. Until then the seat waits for its token to come back.
        const bool abandoned = !in.seat_held[at] && in.seat_away_since_ms[at] >= 0 &&
                               now_ms - in.seat_away_since_ms[at] >= limits_.seat_kept_ms;
        if (in.seat_token[at] == 0 || abandoned) {
            free |= bit;
        }
    }
    // Seats already bound to the token win over the ones asked for: a token bound to seat 1 that
    // asks for both gets seat 1 back and nothing more.
    if (held != 0) {
        return held;
    }
    std::uint8_t wanted = message.seats;
    if (wanted == 0 && message.wanted == role::join) {
        // Gives 0 when neither seat is free, which greet turns into room_full for a joiner.
        wanted = (free & SEAT_1) != 0 ? SEAT_1 : free & SEAT_2;
    }
    // All or nothing: asking for both (3) while only seat 2 is free (2) leaves 3 & 2 = 2, which is
    // not 3, so the answer is 0. A maker that asked for none also gets 0, and greet tells the two
    // cases apart by the seats in the hello.
    return (wanted & free) == wanted ? wanted : 0;
}

// A player's token in a second connection is the same client come back: the
// old connection, which the transport has not yet seen go, is let go.
void sequencer::replace_same_token(const room &in, std::uint64_t token) {
    // Collected first, because leave takes clients out of the player list that is being walked.
    std::vector<client_id> stale;
    for (const std::uint64_t client : in.players) {
        if (clients_.at(client).token == token) {
            stale.push_back(client);
        }
    }
    for (const client_id client : stale) {
        out_.close(client);
        leave(client);
    }
}

// Runs the checks in order: version, room, seats, then space in the list. The client's state and
// the seats change only once all have passed. On success it puts the client in the room, sends the
// welcome, then announces the new head count.
void sequencer::greet(client_id client, client_state &state, const hello &message, long now_ms) {
    if (message.protocol != PROTOCOL_VERSION || message.game != GAME_VERSION) {
        refuse(client, fault::version_mismatch, version_text(message));
        return;
    }
    std::shared_ptr<room> joined;
    if (message.wanted == role::create) {
        if (rooms_.size() >= limits_.rooms) {
            refuse(client, fault::server_full, "the server has as many rooms as it holds");
            return;
        }
        // Rooms count against the address that made them until remove_room, so an empty room still
        // uses up the allowance while it waits to expire.
        if (addresses_[state.address].rooms >= limits_.rooms_per_address) {
            refuse(client, fault::server_full,
                   "this address has made as many rooms as it may; an empty one goes after " +
                       std::to_string(limits_.empty_room_ms / 1000) + " s");
            return;
        }
        joined = make_room(state.address);
        joined->maker = message.token;
    } else {
        // Only a well-formed code with a foreign prefix is sent to another server; a badly formed
        // one goes on to find and ends as wrong_code.
        if (!prefix_.empty() && well_formed_code(message.code) &&
            code_prefix(message.code) != prefix_) {
            refuse(client, fault::wrong_server, other_server_text(message.code, prefix_));
            return;
        }
        joined = find(message.wanted, message.code);
        if (joined == nullptr) {
            refuse(client, fault::wrong_code, "no room has that code");
            return;
        }
    }
    const bool player = message.wanted != role::watch;
    std::uint8_t seats = 0;
    if (player) {
        seats = seat(*joined, message, now_ms);
        // No seat is acceptable only for a maker that asked for none. A joiner, or a maker that
        // named seats, is refused.
        if (seats == 0 && (message.seats != 0 || message.wanted == role::join)) {
            refuse(client, fault::room_full,
                   "the room has both its players: ask for its watch code to watch");
            return;
        }
        // Comes after seat, so a hello that is refused a seat leaves the old connection alone, and
        // before the cap check, so the old connection's place is free for the new one. leave marks
        // the seats as away; the loop below marks them held again.
        replace_same_token(*joined, message.token);
    }
    std::vector<std::uint64_t> &list = player ? joined->players : joined->watchers;
    const std::size_t cap = player ? PLAYERS_PER_ROOM : WATCHERS_PER_ROOM;
    if (list.size() >= cap) {
        refuse(client, fault::room_full,
               player ? "the room has all the players it holds"
                      : "the room has all the watchers it holds");
        return;
    }
    // Must come before state.in is set: a client without a room is what this call recognises as
    // still waiting, and otherwise the address would never get its waiting count back.
    greeted_or_gone(state);
    list.push_back(client);
    joined->empty_since_ms = -1;
    state.in = joined;
    state.as = player ? role::join : role::watch;
    state.token = message.token;
    state.seats = seats;
    for (int at = 0; at < 2; ++at) {
        if ((seats >> at & 1) != 0) {
            // Binding an abandoned seat overwrites the earlier token, which then has no claim to
            // it when it returns.
            joined->seat_token[at] = message.token;
            joined->seat_held[at] = true;
            joined->seat_away_since_ms[at] = -1;
        }
    }

    welcome reply;
    reply.granted = state.as;
    reply.seats = seats;
    reply.clock_value = joined->clock_value;
    reply.join_code = player ? joined->join_code : std::string();
    reply.watch_code = joined->watch_code;
    const auto typed = joined->typed_by.find(message.token);
    // A count per token, not per connection: a client that typed 12 keys, lost its link and came
    // back is told how many of the 12 arrived. Watchers, and tokens that have not typed, get 0.
    reply.your_keys = player && typed != joined->typed_by.end() ? typed->second.keys : 0;
    // The client is already in the list and the log is copied within the same call, so the next
    // key broadcast has the position just after this copy: with 10 keys here, it is position 10.
    reply.log = joined->log;
    reply.log_seats = joined->log_seats;
    out_.send(client, encode(server_message(std::move(reply))));
    announce(*joined);
}

std::shared_ptr<room> sequencer::make_room(const std::string &address) {
    auto made = std::make_shared<room>();
    made->serial = next_serial_++;
    made->made_by = address;
    made->clock_value = clock_value_();
    made->join_code = new_code(prefix_);
    // The two codes of a room must differ, because find compares only the one for the role asked
    // for; if they were equal, a watch code would also let its holder join as a player.
    do {
        made->watch_code = new_code(prefix_);
    } while (same_code(made->watch_code, made->join_code));
    ++addresses_[address].rooms;
    ++counters_.rooms_made;
    rooms_.push_back(made);
    return made;
}

// The allowance belongs to the token, so a client that reconnects gets no
// fresh burst; a token counts against the room's memory once it types.
void sequencer::type(client_id client, client_state &state, std::uint8_t code, long now_ms) {
    if (state.as != role::join || state.seats == 0) {
        refuse(client, fault::not_a_player,
               state.as == role::join ? "a client in no seat cannot type"
                                      : "a watcher cannot type");
        return;
    }
    room &to = *state.in;
    auto found = to.typed_by.find(state.token);
    if (found == to.typed_by.end()) {
        if (to.typed_by.size() >= TOKENS_PER_ROOM) {
            refuse(client, fault::room_full, "the room has had all the players it can remember");
            return;
        }
        // A new token starts with a full burst, counted from now, so the refill below adds nothing
        // to it.
        found = to.typed_by.emplace(state.token, typist{0, limits_.key_burst, now_ms}).first;
    }
    typist &typing = found->second;
    // Time that seems to run backwards counts as zero rather than taking allowance away.
    const double elapsed_s = static_cast<double>(std::max(0L, now_ms - typing.refilled_ms)) / 1000;
    // Refills by time passed, up to the burst. With a burst of 30 and 20 keys a second, a token at
    // 25 that waits 500 ms would reach 35 and is held at 30.
    typing.allowance =
        std::min(limits_.key_burst, typing.allowance + elapsed_s * limits_.keys_per_second);
    typing.refilled_ms = now_ms;
    if (typing.allowance < 1) {
        refuse(client, fault::flood, "the server received keys faster than anyone types");
        return;
    }
    typing.allowance -= 1;
    if (to.log.size() >= LOG_CAP) {
        // Ends the room for everyone, the typist included, and erases this client's state, so
        // nothing here may use state or the room after it.
        end_room(state.in, fault::log_full, "the room's key log is full: this network game ends");
        return;
    }
    // The position is the log's size before the push, so positions run from 0 without gaps. The
    // log and its seats grow together and must stay equally long.
    const sequenced_key key{static_cast<std::uint32_t>(to.log.size()), code, state.seats};
    to.log.push_back(code);
    to.log_seats.push_back(state.seats);
    ++typing.keys;
    ++counters_.keys;
    // The typist is sent its own key too, so each client receives the keys in the one order the
    // room gave them.
    broadcast(to, encode(server_message(key)));
}

// Only the players' digests are kept; where two agree (or one client holds
// both seats) the watchers are sent it, to check their own copies. A watcher
// that still reports its digests and differs is told so and closed, and
// changes nothing for anyone else.
void sequencer::compare(client_id client, client_state &state, const digest &message) {
    room &in = *state.in;
    // A position equal to the log's size is valid: it is the wait for a key that has not come yet.
    // With 10 keys, positions up to 10 pass and 11 is refused. Each report must also be past the
    // client's last one.
    if (message.position > in.log.size() ||
        static_cast<long>(message.position) <= state.last_digest) {
        refuse(client, fault::malformed, "the server received a digest out of order");
        return;
    }
    state.last_digest = message.position;
    const std::uint64_t *known = in.digests.find(message.position);
    const std::string at = "at key " + std::to_string(message.position);
    if (state.as == role::watch) {
        ++counters_.watcher_digests;
        // A position with no kept digest, because no player has reported it or it fell out of the
        // window, cannot be checked and passes in silence.
        if (known != nullptr && *known != message.hash) {
            refuse(client, fault::desync,
                   "this watcher's game went out of step with the players' " + at);
        }
        return;
    }
    if (known == nullptr) {
        // The first report of a position becomes the one that later reports are compared with. If
        // a later position already holds the place in the ring, nothing is kept and this position
        // stays uncompared.
        in.digests.keep(message.position, message.hash);
        // One client in both seats is both players: its digest is theirs.
        if (state.seats == BOTH_SEATS) {
            tell_watchers_agreed(in, message);
        }
    } else if (*known == message.hash) {
        tell_watchers_agreed(in, message);
    } else {
        // Written before the room ends, since known points into the room's own digest window.
        out_.note("room " + std::to_string(in.serial) + ": the players' games went out of step " +
                  at + ": " + hex(*known) + " first, then " + hex(message.hash));
        end_room(state.in, fault::desync,
                 "the games went out of step " + at + ": this network game ends");
    }
}

// Each position once, live: a watcher that comes later catches up unchecked.
void sequencer::tell_watchers_agreed(room &in, const digest &message) {
    if (!in.digests.agree(message.position)) {
        return;
    }
    const bytes agreed = encode(server_message(agreed_digest{message.position, message.hash}));
    for (const std::uint64_t watcher : std::vector<std::uint64_t>(in.watchers)) {
        out_.send(watcher, agreed);
    }
}

// The common way to turn a client away: counts the reason, sends the error, closes, then leaves.
// The error has to be sent before the close. Calling it for a client already gone does nothing.
void sequencer::refuse(client_id client, fault reason, const std::string &text) {
    if (clients_.count(client) == 0) {
        return;
    }
    ++counters_.refused[static_cast<std::size_t>(reason)];
    out_.send(client, encode(server_message(error{reason, text})));
    out_.close(client);
    leave(client);
}

// `ending` is a copy: the clients' own pointers to the room go as they are removed.
void sequencer::end_room(std::shared_ptr<room> ending, fault reason, const std::string &text) {
    const bytes message = encode(server_message(error{reason, text}));
    std::vector<std::uint64_t> everyone = ending->players;
    everyone.insert(everyone.end(), ending->watchers.begin(), ending->watchers.end());
    for (const std::uint64_t client : everyone) {
        ++counters_.refused[static_cast<std::size_t>(reason)];
        out_.send(client, message);
        out_.close(client);
        // Erased directly rather than through leave, which would announce a new head count to the
        // others for each one removed. No waiting count is owed, because clients in a room have
        // been greeted.
        clients_.erase(client);
    }
    ending->players.clear();
    ending->watchers.clear();
    ++counters_.rooms_ended;
    remove_room(ending);
}

void sequencer::remove_room(const std::shared_ptr<room> &gone) {
    const auto at = std::find(rooms_.begin(), rooms_.end(), gone);
    if (at == rooms_.end()) {
        return;
    }
    // The address is copied here, as the entry in rooms_ goes before it is last used. Despite the
    // name it is the address that made the room, not the maker's token.
    const std::string maker = gone->made_by;
    --addresses_[maker].rooms;
    rooms_.erase(at);
    forget_if_idle(maker);
}

// Rooms end first, from a copy of the list because end_room shortens rooms_. The clients still
// left are those waiting for a hello, and their ids are gathered first because refuse erases from
// clients_.
void sequencer::close_all(const std::string &text) {
    const std::vector<std::shared_ptr<room>> every_room = rooms_;
    for (const std::shared_ptr<room> &each : every_room) {
        end_room(each, fault::server_full, text);
    }
    std::vector<client_id> waiting;
    for (const auto &each : clients_) {
        waiting.push_back(each.first);
    }
    for (const client_id client : waiting) {
        refuse(client, fault::server_full, text);
    }
}

// Gives back the address's waiting place, and only if the client never entered a room. It must run
// before the state is erased or given a room.
void sequencer::greeted_or_gone(const client_state &state) {
    if (state.in == nullptr) {
        --addresses_[state.address].waiting;
        forget_if_idle(state.address);
    }
}

// Keeps addresses_ from growing with each address ever seen: an entry stays only while it counts a
// room or a waiting connection.
void sequencer::forget_if_idle(const std::string &address) {
    const auto found = addresses_.find(address);
    if (found != addresses_.end() && found->second.rooms == 0 && found->second.waiting == 0) {
        addresses_.erase(found);
    }
}

void sequencer::disconnected(client_id client) { leave(client); }

// Takes a client out of everything that refers to it, and does nothing the second time, so the
// transport may report a disconnection after a refusal. The seats stay bound to the token and only
// start their away time. An empty room stays until expire removes it.
void sequencer::leave(client_id client) {
    const auto found = clients_.find(client);
    if (found == clients_.end()) {
        return;
    }
    const std::shared_ptr<room> in = found->second.in;
    const std::uint8_t seats = found->second.seats;
    greeted_or_gone(found->second);
    clients_.erase(found);
    if (in == nullptr) {
        return;
    }
    for (int at = 0; at < 2; ++at) {
        if ((seats >> at & 1) != 0) {
            in->seat_held[at] = false;
            in->seat_away_since_ms[at] = latest_ms_;
        }
    }
    remove_from(in->players, client);
    remove_from(in->watchers, client);
    // Comes after the removals, so the counts and seats sent no longer include the one who left.
    announce(*in);
}

void sequencer::expire(long now_ms) {
    latest_ms_ = std::max(latest_ms_, now_ms);
    // Only the clients that had no hello at the last look are looked at again.
    std::vector<client_id> late;
    std::size_t kept = 0;
    // Compacts the list in place. From 5, 7, 9, with 5 still in time, 7 greeted and 9 late, the
    // list becomes just 5, and 9 moves to late.
    for (const client_id client : awaiting_hello_) {
        const auto found = clients_.find(client);
        if (found == clients_.end() || found->second.in != nullptr) {
            continue;
        }
        if (now_ms - found->second.connected_ms >= limits_.handshake_ms) {
            late.push_back(client);
        } else {
            awaiting_hello_[kept++] = client;
        }
    }
    awaiting_hello_.resize(kept);
    std::sort(late.begin(), late.end());
    // An id is listed twice if it connected again before its earlier entry was cleared, so repeats
    // are dropped.
    late.erase(std::unique(late.begin(), late.end()), late.end());
    for (const client_id client : late) {
        refuse(client, fault::timeout, "the server waited too long for a hello");
    }
    std::vector<std::shared_ptr<room>> abandoned;
    for (const std::shared_ptr<room> &each : rooms_) {
        if (!each->empty()) {
            continue;
        }
        // The wait starts at the first look that finds the room empty, not at the moment the last
        // client left, so a room outlives its last client by empty_room_ms plus the time until
        // that look. greet resets it when someone enters.
        if (each->empty_since_ms < 0) {
            each->empty_since_ms = now_ms;
        }
        if (now_ms - each->empty_since_ms >= limits_.empty_room_ms) {
            abandoned.push_back(each);
        }
    }
    // Removed after the walk, because remove_room erases from the list being walked.
    for (const std::shared_ptr<room> &each : abandoned) {
        remove_room(each);
    }
}

// To a copy of the room's list: whoever leaves while it goes on takes no one's place.
void sequencer::broadcast(const room &to, const bytes &message) {
    std::vector<std::uint64_t> everyone = to.players;
    everyone.insert(everyone.end(), to.watchers.begin(), to.watchers.end());
    out_.send_to(everyone, message);
}

void sequencer::announce(const room &to) {
    // Reports seats held now, not seats bound: a seat kept for an absent token shows as empty.
    const auto seats =
        static_cast<std::uint8_t>((to.seat_held[0] ? SEAT_1 : 0) | (to.seat_held[1] ? SEAT_2 : 0));
    broadcast(to,
              encode(server_message(status{static_cast<std::uint8_t>(to.players.size()),
                                           static_cast<std::uint8_t>(to.watchers.size()), seats})));
}

// Every room's code is compared, whatever matched before, so the time taken
// tells nothing about which codes exist.
std::shared_ptr<room> sequencer::find(role wanted, const std::string &code) const {
    std::shared_ptr<room> match;
    for (const std::shared_ptr<room> &each : rooms_) {
        const bool same =
            same_code(code, wanted == role::watch ? each->watch_code : each->join_code);
        if (same) {
            // Keeps going after a match and returns the last one, or null if no code matched.
            match = each;
        }
    }
    return match;
}

} // namespace net
