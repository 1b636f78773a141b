// Waiting for a room client's next key in a test or a measurement, woken by
// the client as a key source would be.
#pragma once

#include "netplay/room_client.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace netplay_test {

// The client's next key, or nothing if none came within `limit` (or it ended).
// The waker holds its own share of what it signals: the client may still be
// calling a copy of it after this returns.
inline std::optional<int> key_within(netplay::room_client &room, std::chrono::milliseconds limit) {
    struct signal {
        std::mutex lock;
        std::condition_variable woken;
    };
    const auto shared = std::make_shared<signal>();
    room.set_waker([shared] {
        const std::lock_guard<std::mutex> hold(shared->lock);
        shared->woken.notify_all();
    });
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::optional<net::sequenced_key> key = room.poll();
    std::unique_lock<std::mutex> hold(shared->lock);
    while (!key && !room.ended() && std::chrono::steady_clock::now() < deadline) {
        shared->woken.wait_for(hold, std::chrono::milliseconds(5));
        key = room.poll();
    }
    hold.unlock();
    room.set_waker(nullptr);
    return key ? std::optional<int>(key->code) : std::nullopt;
}

} // namespace netplay_test
