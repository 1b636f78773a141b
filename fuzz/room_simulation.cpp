// The simulated room: an event queue on a simulated clock stands in for the
// sequencer's loop (net::local_clients), so the sessions and the loopback
// link are the real ones; each connection keeps its order both ways, as a
// socket does. The live watcher's key source advances the clock while its
// game waits, and tells both players to press at each wait it begins.
#include "room_simulation.h"

#include "game/main.h"
#include "net/local_clients.h"
#include "netplay/client_session.h"
#include "netplay/loopback_link.h"
#include "netplay/seat_rule.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/pc.h"
#include "platform/prompt.h"
#include "platform/run.h"
#include "platform/trace.h"

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace room_simulation {

namespace {

constexpr std::uint32_t CLOCK_VALUE = 1994;
constexpr long STEP_MS = 10;
constexpr long LONGEST_ROOM_MS = 60000; // the room ends by then whatever happens
// A one-fall match: both players press its keys, one at each wait.
const std::string MATCH = "xnAda\rBob\r 20\r0\r1\r1\r 60\r45\r55\r135\r40\r45\r  n";

// The schedule's choices: a fuzzer's bytes (then 0s), or a seeded generator's.
class choices {
  public:
    choices(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    explicit choices(std::uint32_t seed) : generator_(seed), seeded_(true) {}
    int below(int count) {
        if (seeded_) {
            return static_cast<int>(generator_() % static_cast<std::uint32_t>(count));
        }
        return at_ < size_ ? data_[at_++] % count : 0;
    }

  private:
    const std::uint8_t *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    std::mt19937 generator_;
    bool seeded_ = false;
};

class simulated_rooms final : public net::local_clients, private net::outbox {
  public:
    explicit simulated_rooms(choices &pick)
        : pick_(pick), sequencer_(*this, limits(), [] { return CLOCK_VALUE; }) {}

    long now() const { return now_; }
    bool quiet() const { return events_.empty(); }
    void run_until(long until) {
        while (!events_.empty() && events_.begin()->first.first <= until) {
            const auto next = events_.begin();
            now_ = std::max(now_, next->first.first);
            std::function<void()> work = std::move(next->second);
            events_.erase(next);
            work();
        }
        now_ = std::max(now_, until);
        sequencer_.expire(now_);
    }
    // A connection lost at once, what was on its way either way with it.
    bool cut(std::size_t which) {
        if (open_.empty()) {
            return false;
        }
        auto found = open_.begin();
        std::advance(found, static_cast<long>(which % open_.size()));
        end(found->first);
        return true;
    }
    // A message no server sends, to one client.
    void damage(std::size_t which) {
        if (!open_.empty()) {
            auto found = open_.begin();
            std::advance(found, static_cast<long>(which % open_.size()));
            send(found->first, {0xEE, 0x01});
        }
    }

    net::client_id connect_local(net::local_client client) override {
        const net::client_id id = next_id_++;
        open_.emplace(id, std::move(client));
        sequencer_.connected(id, now_, "127.0.0.1");
        return id;
    }
    void send_local(net::client_id client, net::bytes message) override {
        at(up_at_[client], [this, client, message = std::move(message)] {
            if (open_.count(client) != 0) {
                sequencer_.received(client, message.data(), message.size(), now_);
            }
        });
    }
    void close_local(net::client_id client) override {
        at(up_at_[client], [this, client] { end(client); });
    }

  private:
    static net::sequencer_limits limits() {
        net::sequencer_limits made;
        made.seat_kept_ms = 1000; // a killed player's seat frees soon
        return made;
    }
    void send(net::client_id client, net::bytes message) override {
        at(down_at_[client], [this, client, message = std::move(message)] {
            const auto found = open_.find(client);
            if (found != open_.end()) {
                found->second.deliver(message);
            }
        });
    }
    void close(net::client_id client) override {
        at(down_at_[client], [this, client] { end(client); });
    }
    void end(net::client_id client) {
        const auto found = open_.find(client);
        if (found == open_.end()) {
            return;
        }
        std::function<void()> ended = std::move(found->second.ended);
        open_.erase(found);
        sequencer_.disconnected(client);
        events_.emplace(std::make_pair(now_ + 1 + pick_.below(40), serial_++), std::move(ended));
    }
    // After a delay, and never before what this connection sent that way before.
    void at(long &latest, std::function<void()> work) {
        latest = std::max(latest, now_ + 1 + pick_.below(60));
        events_.emplace(std::make_pair(latest, serial_++), std::move(work));
    }

    choices &pick_;
    long now_ = 0;
    std::uint64_t serial_ = 0;
    std::map<std::pair<long, std::uint64_t>, std::function<void()>> events_;
    std::map<net::client_id, net::local_client> open_;
    std::map<net::client_id, long> up_at_;
    std::map<net::client_id, long> down_at_;
    net::client_id next_id_ = 1;
    net::sequencer sequencer_;
};

struct logged_key {
    int code;
    std::uint8_t seats;
    bool operator==(const logged_key &other) const {
        return code == other.code && seats == other.seats;
    }
};

// One client: its session, its link, the keys it received and typed.
struct client final : netplay::link_events {
    client(simulated_rooms &rooms, net::role wanted, const std::string &code, std::uint64_t token,
           std::uint8_t seats)
        : rooms_(rooms), link(rooms, *this),
          session(link, wanted, code, token, netplay::reconnect_policy{}, seats) {
        session.start();
    }
    void arrived(int connection, net::bytes message) override {
        if (!killed) {
            session.received(connection, message.data(), message.size(), rooms_.now());
        }
    }
    void ended(int connection, std::string reason) override {
        if (!killed) {
            session.lost(connection, reason, rooms_.now());
        }
    }
    void drain() {
        while (const auto key = session.next_key()) {
            received.push_back({key->code, key->seats});
        }
    }
    void type(int code) {
        if (!killed && !session.finished()) {
            session.type(code);
            typed.push_back(static_cast<char>(code));
        }
    }
    void kill() {
        killed = true;
        link.close();
    }

    simulated_rooms &rooms_;
    netplay::loopback_link link;
    netplay::client_session session;
    std::vector<logged_key> received;
    std::string typed;
    bool killed = false;
};

// A seat's player: one client, or after a kill the next that comes back.
struct seat_player {
    std::uint8_t seat = 0;
    std::vector<std::unique_ptr<client>> lives;
    long back_at_ms = -1; // when the killed one comes back
    client *now() const {
        return lives.empty() || lives.back()->killed ? nullptr : lives.back().get();
    }
};

struct press {
    long at_ms;
    int player; // 0 or 1
    int code;
};

class room {
  public:
    explicit room(choices &pick) : pick_(pick), rooms_(pick) {}

    outcome play();

  private:
    friend class live_keys;
    void step();
    void leave();
    void arrive(seat_player &player);
    bool finished() const;
    std::string check();

    choices &pick_;
    simulated_rooms rooms_;
    seat_player players_[2];
    std::vector<std::unique_ptr<client>> watchers_; // the first plays live
    std::string join_code_;
    std::string watch_code_;
    long join_at_ms_ = 0;   // the joiner's arrival
    long watch_at_ms_ = 0;  // a second watcher's
    long kill_at_ms_ = -1;  // a player killed then
    int killed_player_ = 0; // which
    std::vector<press> presses_;
    std::size_t waits_ = 0; // the live game's waits begun
    std::uint64_t next_token_ = 100;
    bool left_ = false;
    bool game_over_ = false; // the live game has ended; the room goes on to its end
    std::string live_trace_;
    outcome result_;
};

// The live watcher's keys through the seat rule; while none is there the
// simulated clock goes on.
class live_keys final : public pc::key_source {
  public:
    explicit live_keys(room &in) : room_(in) {}

    std::optional<int> poll(long) override {
        client &watcher = *room_.watchers_.front();
        for (int steps = 0; steps < 20; ++steps) {
            while (const auto key = watcher.session.next_key()) {
                watcher.received.push_back({key->code, key->seats});
                if (rule_.takes(pc::prompt_now(), key->seats, key->code)) {
                    return key->code;
                }
            }
            if (room_.finished()) {
                room_.leave();
                return std::nullopt;
            }
            room_.step();
        }
        return std::nullopt;
    }
    bool ended() const override {
        const netplay::client_session &watching = room_.watchers_.front()->session;
        return room_.left_ && watching.taken() == watching.logged();
    }
    long next_due_ms() const override { return 0; } // the simulated clock never sleeps
    // Both players press at every wait: the match's key for it, after a pause of their own.
    void key_wait_begins(long) override {
        if (room_.waits_ < MATCH.size()) {
            for (int player = 0; player < 2; ++player) {
                room_.presses_.push_back({room_.rooms_.now() + 1 + room_.pick_.below(300), player,
                                          static_cast<unsigned char>(MATCH[room_.waits_])});
            }
        }
        ++room_.waits_;
    }

  private:
    room &room_;
    netplay::seat_rule rule_;
};

// One who comes back presses again at the wait in front of them: what they
// pressed as they were killed may never have reached the room.
void room::arrive(seat_player &player) {
    if (!player.lives.empty() && waits_ > 0 && waits_ <= MATCH.size() && !game_over_) {
        presses_.push_back({rooms_.now() + 1 + pick_.below(300), player.seat == net::SEAT_1 ? 0 : 1,
                            static_cast<unsigned char>(MATCH[waits_ - 1])});
    }
    const bool maker = player.seat == net::SEAT_1 && player.lives.empty();
    player.lives.push_back(
        std::make_unique<client>(rooms_, maker ? net::role::create : net::role::join,
                                 maker ? "" : join_code_, next_token_++, player.seat));
    ++result_.clients;
}

// Everyone says goodbye, the live watcher first and the maker last (whose
// goodbye would end the room for those still in it).
void room::leave() {
    if (left_) {
        return;
    }
    left_ = true;
    std::vector<client *> leaving;
    for (const auto &watcher : watchers_) {
        leaving.push_back(watcher.get());
    }
    leaving.push_back(players_[1].now());
    leaving.push_back(players_[0].now());
    for (client *each : leaving) {
        if (each == nullptr) {
            continue;
        }
        each->session.leave();
        for (long until = rooms_.now() + 5000; !rooms_.quiet() && rooms_.now() < until;) {
            rooms_.run_until(rooms_.now() + STEP_MS);
        }
    }
    for (seat_player &player : players_) {
        for (const auto &life : player.lives) {
            life->drain();
        }
    }
    for (std::size_t at = 1; at < watchers_.size(); ++at) {
        watchers_[at]->drain();
    }
}

// The match's presses are all in (or the live game is over) and nothing is
// on its way: no message, no comeback, no reconnect.
bool room::finished() const {
    if (rooms_.now() >= LONGEST_ROOM_MS) {
        return true;
    }
    if ((waits_ < MATCH.size() && !game_over_) || !presses_.empty() || !rooms_.quiet()) {
        return false;
    }
    for (const seat_player &player : players_) {
        const client *alive = player.now();
        if (player.back_at_ms >= 0 || (alive != nullptr && alive->session.due_ms() >= 0)) {
            return false;
        }
    }
    for (const auto &watcher : watchers_) {
        if (watcher->session.due_ms() >= 0) {
            return false;
        }
    }
    return true;
}

// One step of the simulated clock: the schedule's events, the presses due,
// the network's, the sessions' reconnects.
void room::step() {
    const long now = rooms_.now() + STEP_MS;
    rooms_.run_until(now);
    if (players_[1].lives.empty() && now >= join_at_ms_) {
        arrive(players_[1]);
    }
    if (watchers_.size() < 2 && now >= watch_at_ms_) {
        watchers_.push_back(
            std::make_unique<client>(rooms_, net::role::watch, watch_code_, next_token_++, 0));
        ++result_.clients;
    }
    if (kill_at_ms_ >= 0 && now >= kill_at_ms_) {
        kill_at_ms_ = -1;
        seat_player &victim = players_[killed_player_];
        if (client *alive = victim.now()) {
            alive->kill();
            victim.back_at_ms = now + 200 + pick_.below(20) * 100;
            ++result_.kills;
        }
    }
    for (int at = 0; at < 2; ++at) {
        seat_player &player = players_[at];
        client *alive = player.now();
        const bool refused =
            alive != nullptr && alive->session.finished() && !alive->session.first_welcome();
        if (refused) {
            // The seat was still kept: it tries again, and types again what
            // never reached the room.
            alive->killed = true;
            player.back_at_ms = now + 500;
            for (const char code : alive->typed) {
                presses_.push_back({now, at, static_cast<unsigned char>(code)});
            }
        }
        if (player.back_at_ms >= 0 && now >= player.back_at_ms) {
            player.back_at_ms = -1;
            arrive(player);
        }
    }
    // Rare events on a value past the end of a fuzzer's bytes never gives (0).
    if (pick_.below(64) == 1 && rooms_.cut(static_cast<std::size_t>(pick_.below(8)))) {
        ++result_.cuts;
    }
    if (pick_.below(256) == 1) {
        rooms_.damage(static_cast<std::size_t>(pick_.below(8)));
    }
    std::vector<press> later;
    for (const press &each : presses_) {
        client *typist = players_[each.player].now();
        if (each.at_ms > now || typist == nullptr) {
            later.push_back(each); // one not there yet, or killed, types on coming back
        } else {
            typist->type(each.code);
        }
    }
    presses_ = std::move(later);
    for (seat_player &player : players_) {
        for (const auto &life : player.lives) {
            if (!life->killed) {
                life->session.tick(now);
            }
            life->drain();
        }
    }
    for (std::size_t at = 1; at < watchers_.size(); ++at) {
        watchers_[at]->session.tick(now);
        watchers_[at]->drain();
    }
    watchers_.front()->session.tick(now);
}

// The game on `keys` through the seat rule; its trace.
std::string traced_game(const std::vector<logged_key> &keys, std::string *taken) {
    struct filtered final : pc::key_source {
        const std::vector<logged_key> &keys;
        std::size_t next = 0;
        netplay::seat_rule rule;
        std::string *taken;
        filtered(const std::vector<logged_key> &k, std::string *t) : keys(k), taken(t) {}
        std::optional<int> poll(long) override {
            while (next < keys.size()) {
                const logged_key key = keys[next++];
                if (rule.takes(pc::prompt_now(), key.seats, key.code)) {
                    taken->push_back(static_cast<char>(key.code));
                    return key.code;
                }
            }
            return std::nullopt;
        }
        bool ended() const override { return next >= keys.size(); }
    } source(keys, taken);
    pc::headless::backend headless(source, CLOCK_VALUE);
    pc::trace_to_memory();
    pc::run(headless, [] { GameMain(); });
    std::string trace = pc::traced_text();
    pc::trace_off();
    return trace;
}

std::string plain_trace(const std::string &keys) {
    pc::headless::script_keys script(keys);
    pc::headless::backend headless(script, CLOCK_VALUE);
    pc::trace_to_memory();
    pc::run(headless, [] { GameMain(); });
    std::string trace = pc::traced_text();
    pc::trace_off();
    return trace;
}

bool prefix_of(const std::vector<logged_key> &part, const std::vector<logged_key> &whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

std::string room::check() {
    const std::vector<logged_key> &log = watchers_.front()->received;
    result_.log_length = log.size();
    std::vector<const client *> everyone;
    for (const seat_player &player : players_) {
        for (const auto &life : player.lives) {
            everyone.push_back(life.get());
        }
    }
    for (std::size_t at = 1; at < watchers_.size(); ++at) {
        everyone.push_back(watchers_[at].get());
    }
    for (std::size_t at = 0; at < everyone.size(); ++at) {
        const client &each = *everyone[at];
        if (!prefix_of(each.received, log)) {
            std::size_t differ = 0;
            while (differ < each.received.size() && differ < log.size() &&
                   each.received[differ] == log[differ]) {
                ++differ;
            }
            return "client " + std::to_string(at) +
                   " received another log than the room's from key " + std::to_string(differ) +
                   " (" + each.session.fault() + ")";
        }
        const bool to_the_end = !each.killed && each.session.fault().empty();
        if (to_the_end && each.received.size() != log.size()) {
            return "client " + std::to_string(at) + " received " +
                   std::to_string(each.received.size()) + " of the log's " +
                   std::to_string(log.size()) + " keys (" + each.session.fault() + ")";
        }
    }
    for (const seat_player &player : players_) {
        std::string from_seat;
        for (const logged_key &key : log) {
            if (key.seats == player.seat) {
                from_seat.push_back(static_cast<char>(key.code));
            }
        }
        std::string typed;
        for (const auto &life : player.lives) {
            typed += life->typed;
        }
        const client *last = player.lives.empty() ? nullptr : player.lives.back().get();
        const bool whole =
            player.lives.size() == 1 && !last->killed && last->session.fault().empty();
        if (whole ? from_seat != typed : from_seat.size() > typed.size()) {
            return "player " + std::to_string(player.seat) + "'s keys were lost or doubled";
        }
    }
    for (std::size_t at = 0; at < everyone.size(); ++at) {
        std::string taken;
        const std::string trace = traced_game(everyone[at]->received, &taken);
        if (trace != plain_trace(taken)) {
            return "client " + std::to_string(at) + "'s game is not the plain game of its keys";
        }
        if (everyone[at]->received.size() == log.size() && trace != live_trace_) {
            return "client " + std::to_string(at) + "'s game is not the live watcher's";
        }
    }
    return "";
}

outcome room::play() {
    players_[0].seat = net::SEAT_1;
    players_[1].seat = net::SEAT_2;
    join_at_ms_ = pick_.below(30) * 100;
    watch_at_ms_ = pick_.below(60) * 100;
    if (pick_.below(2) == 0) {
        kill_at_ms_ = 500 + pick_.below(60) * 100;
        killed_player_ = pick_.below(2);
    }
    arrive(players_[0]);
    client &maker = *players_[0].lives.front();
    while (!maker.session.first_welcome() && rooms_.now() < 1000) {
        rooms_.run_until(rooms_.now() + STEP_MS);
    }
    if (!maker.session.first_welcome()) {
        result_.failure = "the room was not made: " + maker.session.fault();
        return result_;
    }
    join_code_ = maker.session.first_welcome()->join_code;
    watch_code_ = maker.session.first_welcome()->watch_code;
    watchers_.push_back(
        std::make_unique<client>(rooms_, net::role::watch, watch_code_, next_token_++, 0));
    ++result_.clients;
    while (!watchers_.front()->session.first_welcome() && rooms_.now() < 2000) {
        rooms_.run_until(rooms_.now() + STEP_MS);
    }

    live_keys keys(*this);
    pc::headless::backend headless(keys, CLOCK_VALUE);
    pc::trace_to_memory();
    pc::run(headless, [] { GameMain(); });
    live_trace_ = pc::traced_text();
    pc::trace_off();
    game_over_ = true;
    while (!finished()) {
        step();
    }
    leave();
    watchers_.front()->drain();
    result_.room_ms = rooms_.now();
    if (!watchers_.front()->session.fault().empty()) {
        result_.failure = "the live watcher ended: " + watchers_.front()->session.fault();
        return result_;
    }
    result_.failure = check();
    return result_;
}

} // namespace

outcome simulate(const std::uint8_t *data, std::size_t size) {
    choices pick(data, size);
    room played(pick);
    return played.play();
}

outcome simulate_seed(std::uint32_t seed) {
    choices pick(seed);
    room played(pick);
    return played.play();
}

} // namespace room_simulation
