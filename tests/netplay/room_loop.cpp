// One queue of work, run in order on the loop's thread; the sequencer's
// closes reach a client after the call that made them, as a socket's would.
#include "room_loop.h"

namespace netplay_test {

// Runs a sequencer and the table of its clients on one thread, fed by a queue of closures. The
// public methods may be called from other threads and leave their work to post; the sequencer
// answers on the loop through send and close, which is why these use clients_ without a lock.
// lock_ guards the queue, next_id_ and stopping_.
room_loop::room_loop(net::sequencer_limits limits)
    : sequencer_(*this, limits, [] { return 1994u; }), thread_([this] { run(); }) {}

room_loop::~room_loop() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    posted_.notify_all();
    thread_.join();
}

void room_loop::post(std::function<void()> work) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        work_.push_back(std::move(work));
    }
    posted_.notify_all();
}

void room_loop::run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        posted_.wait(hold, [this] { return stopping_ || !work_.empty(); });
        // Looked at before the queue, so work still waiting when the destructor runs is dropped.
        if (stopping_) {
            return;
        }
        std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        // Released while the work runs, as it may call post, which takes the same mutex.
        hold.unlock();
        work();
        hold.lock();
    }
}

net::client_id room_loop::connect_local(net::local_client client) {
    net::client_id id = 0;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        id = next_id_++;
    }
    // The id is returned before the client is entered, but a message sent with it queues up behind
    // this work and finds the client there.
    post([this, id, client = std::move(client)]() mutable {
        clients_.emplace(id, std::move(client));
        sequencer_.connected(id, 0, "this process");
    });
    return id;
}

void room_loop::send_local(net::client_id client, net::bytes message) {
    post([this, client, message = std::move(message)] {
        // The client may have been closed while the message waited its turn.
        if (clients_.count(client) != 0) {
            sequencer_.received(client, message.data(), message.size(), 0);
        }
    });
}

void room_loop::close_local(net::client_id client) {
    post([this, client] { close(client); });
}

void room_loop::send(net::client_id client, net::bytes message) {
    const auto found = clients_.find(client);
    if (found != clients_.end()) {
        found->second.deliver(std::move(message));
    }
}

void room_loop::close(net::client_id client) {
    const auto found = clients_.find(client);
    if (found == clients_.end()) {
        return;
    }
    std::function<void()> ended = std::move(found->second.ended);
    // Erased at once, so a second close finds nothing and ended runs a single time; it is moved
    // out first because the entry goes.
    clients_.erase(found);
    post([this, client, ended = std::move(ended)] {
        sequencer_.disconnected(client);
        ended();
    });
}

} // namespace netplay_test
