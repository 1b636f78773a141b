// Hello, keys, digests and goodbyes, one message at a time; any fault of a
// client closes that client alone, a desync ends its room for everyone.
#include "sequencer.h"

#include "codes.h"

#include <algorithm>

namespace net {

namespace {

std::string version_text(const hello &message) {
    return "this server plays game version " + game_version_name(GAME_VERSION) + " over protocol " +
           std::to_string(PROTOCOL_VERSION) + "; the client has game version " +
           game_version_name(message.game) + " over protocol " + std::to_string(message.protocol);
}

void remove_from(std::vector<std::uint64_t> &list, std::uint64_t client) {
    list.erase(std::remove(list.begin(), list.end(), client), list.end());
}

} // namespace

sequencer::sequencer(outbox &out, sequencer_limits limits,
                     std::function<std::uint32_t()> clock_value)
    : out_(out), limits_(limits), clock_value_(std::move(clock_value)) {}

void sequencer::connected(client_id client, long now_ms) {
    client_state state;
    state.connected_ms = now_ms;
    state.refilled_ms = now_ms;
    state.allowance = limits_.key_burst;
    clients_[client] = std::move(state);
}

void sequencer::received(client_id client, const std::uint8_t *data, std::size_t size,
                         long now_ms) {
    const auto found = clients_.find(client);
    if (found == clients_.end()) {
        return;
    }
    client_state &state = found->second;
    std::string why;
    const std::optional<client_message> message = decode_client(data, size, why);
    if (!message) {
        refuse(client, size > CLIENT_MESSAGE_CAP ? fault::too_large : fault::malformed,
               "the server received " + why);
        return;
    }
    const bool greeted = state.in != nullptr;
    if (const auto *greeting = std::get_if<hello>(&*message)) {
        if (greeted) {
            refuse(client, fault::malformed, "the server received a second hello");
            return;
        }
        greet(client, state, *greeting);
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
        out_.close(client);
        leave(client);
    }
}

void sequencer::greet(client_id client, client_state &state, const hello &message) {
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
        joined = std::make_shared<room>();
        joined->clock_value = clock_value_();
        joined->join_code = new_code();
        do {
            joined->watch_code = new_code();
        } while (same_code(joined->watch_code, joined->join_code));
        rooms_.push_back(joined);
    } else {
        joined = find(message.wanted, message.code);
        if (joined == nullptr) {
            refuse(client, fault::wrong_code, "no room has that code");
            return;
        }
    }
    const bool player = message.wanted != role::watch;
    std::vector<std::uint64_t> &list = player ? joined->players : joined->watchers;
    const std::size_t cap = player ? PLAYERS_PER_ROOM : WATCHERS_PER_ROOM;
    if (list.size() >= cap) {
        refuse(client, fault::room_full,
               player ? "the room has all the players it holds"
                      : "the room has all the watchers it holds");
        return;
    }
    const bool new_token = joined->typed_by.count(message.token) == 0;
    if (player && new_token && joined->typed_by.size() >= TOKENS_PER_ROOM) {
        refuse(client, fault::room_full, "the room has had all the players it can remember");
        return;
    }
    list.push_back(client);
    joined->empty_since_ms = -1;
    state.in = joined;
    state.as = player ? role::join : role::watch;
    state.token = message.token;

    welcome reply;
    reply.granted = state.as;
    reply.clock_value = joined->clock_value;
    reply.join_code = player ? joined->join_code : std::string();
    reply.watch_code = joined->watch_code;
    reply.your_keys = player ? joined->typed_by[message.token] : 0;
    reply.log = joined->log;
    out_.send(client, encode(server_message(std::move(reply))));
    announce(*joined);
}

void sequencer::type(client_id client, client_state &state, std::uint8_t code, long now_ms) {
    if (state.as != role::join) {
        refuse(client, fault::not_a_player, "a watcher cannot type");
        return;
    }
    const double elapsed_s = static_cast<double>(std::max(0L, now_ms - state.refilled_ms)) / 1000;
    state.allowance =
        std::min(limits_.key_burst, state.allowance + elapsed_s * limits_.keys_per_second);
    state.refilled_ms = now_ms;
    if (state.allowance < 1) {
        refuse(client, fault::flood, "the server received keys faster than anyone types");
        return;
    }
    state.allowance -= 1;
    room &to = *state.in;
    if (to.log.size() >= LOG_CAP) {
        end_room(state.in, fault::log_full, "the room's key log is full: this network game ends");
        return;
    }
    const sequenced_key key{static_cast<std::uint32_t>(to.log.size()), code};
    to.log.push_back(code);
    ++to.typed_by[state.token];
    broadcast(to, encode(server_message(key)));
}

void sequencer::compare(client_id client, client_state &state, const digest &message) {
    room &in = *state.in;
    if (message.position > in.log.size() ||
        static_cast<long>(message.position) <= state.last_digest) {
        refuse(client, fault::malformed, "the server received a digest out of order");
        return;
    }
    state.last_digest = message.position;
    if (in.digests.size() <= message.position) {
        in.digests.resize(message.position + 1);
    }
    std::optional<std::uint64_t> &known = in.digests[message.position];
    if (!known) {
        known = message.hash;
    } else if (*known != message.hash) {
        end_room(state.in, fault::desync,
                 "the games went out of step at key " + std::to_string(message.position) +
                     ": this network game ends");
    }
}

void sequencer::refuse(client_id client, fault reason, const std::string &text) {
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
        out_.send(client, message);
        out_.close(client);
        clients_.erase(client);
    }
    rooms_.erase(std::remove(rooms_.begin(), rooms_.end(), ending), rooms_.end());
}

void sequencer::disconnected(client_id client) { leave(client); }

void sequencer::leave(client_id client) {
    const auto found = clients_.find(client);
    if (found == clients_.end()) {
        return;
    }
    const std::shared_ptr<room> in = found->second.in;
    clients_.erase(found);
    if (in == nullptr) {
        return;
    }
    remove_from(in->players, client);
    remove_from(in->watchers, client);
    announce(*in);
}

void sequencer::expire(long now_ms) {
    std::vector<client_id> late;
    for (const auto &[client, state] : clients_) {
        if (state.in == nullptr && now_ms - state.connected_ms >= limits_.handshake_ms) {
            late.push_back(client);
        }
    }
    for (const client_id client : late) {
        refuse(client, fault::timeout, "the server waited too long for a hello");
    }
    for (const std::shared_ptr<room> &each : rooms_) {
        if (each->empty() && each->empty_since_ms < 0) {
            each->empty_since_ms = now_ms;
        }
    }
    rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(),
                                [&](const std::shared_ptr<room> &each) {
                                    return each->empty() &&
                                           now_ms - each->empty_since_ms >= limits_.empty_room_ms;
                                }),
                 rooms_.end());
}

void sequencer::broadcast(const room &to, const bytes &message) {
    for (const std::uint64_t client : to.players) {
        out_.send(client, message);
    }
    for (const std::uint64_t client : to.watchers) {
        out_.send(client, message);
    }
}

void sequencer::announce(const room &to) {
    broadcast(to, encode(server_message(status{static_cast<std::uint8_t>(to.players.size()),
                                               static_cast<std::uint8_t>(to.watchers.size())})));
}

// Every room's code is compared, whatever matched before, so the time taken
// tells nothing about which codes exist.
std::shared_ptr<room> sequencer::find(role wanted, const std::string &code) const {
    std::shared_ptr<room> match;
    for (const std::shared_ptr<room> &each : rooms_) {
        const bool same =
            same_code(code, wanted == role::watch ? each->watch_code : each->join_code);
        if (same) {
            match = each;
        }
    }
    return match;
}

} // namespace net
