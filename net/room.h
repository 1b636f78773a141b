// One room: the clock value and codes it was made with, the ordered key log,
// the players' digests of recent key waits, and who is in it.
#pragma once

#include "net/protocol.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace net {

// The players' digests of the last DIGEST_WINDOW key waits: a player further
// behind than that is not compared, and a room's digests never take more
// than 13 bytes a position of the window.
constexpr std::size_t DIGEST_WINDOW = 4096;

class digest_window {
  public:
    // The digest first reported at `position`, if it is still in the window.
    const std::uint64_t *find(std::uint32_t position) const;
    // Keeps the first digest of `position`, unless a later position holds its place.
    void keep(std::uint32_t position, std::uint64_t hash);
    // Marks the digest kept at `position` as the players' agreed one; true
    // the first time only, so the watchers hear of each position once.
    bool agree(std::uint32_t position);
    std::size_t bytes_held() const {
        return tags_.capacity() * 4 + hashes_.capacity() * 8 + agreed_.capacity();
    }

  private:
    std::vector<std::uint32_t> tags_; // position + 1 of each place, 0 while empty
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint8_t> agreed_; // 1 once the players agreed on the place's digest
};

// What the room knows of one token: the keys it gave and its typing allowance,
// kept across the reconnects of the client that holds it.
struct typist {
    std::uint32_t keys = 0;
    double allowance = 0; // keys it may type now
    long refilled_ms = 0;
};

struct room {
    std::uint64_t serial = 0; // names the room in the server's log, never its codes
    std::string made_by;      // the address that made it
    std::uint32_t clock_value = 0;
    std::string join_code;
    std::string watch_code;
    bytes log;
    bytes log_seats; // the seats each key came from
    // The token each seat is bound to (0 while free), whether a client holds
    // it now, and since when none has.
    std::uint64_t seat_token[2] = {0, 0};
    bool seat_held[2] = {false, false};
    long seat_away_since_ms[2] = {-1, -1};
    std::uint64_t maker = 0; // the token that made the room
    digest_window digests;
    std::map<std::uint64_t, typist> typed_by; // tokens that typed, at most TOKENS_PER_ROOM
    std::vector<std::uint64_t> players;
    std::vector<std::uint64_t> watchers;
    long empty_since_ms = -1; // when the last client left; -1 while someone is in it

    bool empty() const { return players.empty() && watchers.empty(); }
};

} // namespace net
