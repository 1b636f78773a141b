// Counts kept under one lock; an address leaves the maps when its counts reach nothing.
#include "admission.h"

namespace net {

// Only answers and reserves nothing: the total moves in opened() and closed().
std::string admission::full() const {
    const std::lock_guard<std::mutex> held(lock_);
    return open_ >= connections_ ? "the server has as many connections as it holds" : "";
}

// Looks up with find, since indexing would leave a zero entry for an address merely asked about.
// With per_address_ at 3, a stored count of 2 passes and 3 is refused.
std::string admission::over_cap(const std::string &address) const {
    const std::lock_guard<std::mutex> held(lock_);
    const auto connections = connections_of_.find(address);
    if (connections != connections_of_.end() && connections->second >= per_address_) {
        return "this address has as many connections open as it may";
    }
    const auto waiting = requests_of_.find(address);
    if (waiting != requests_of_.end() && waiting->second >= requests_per_address_) {
        return "this address has as many requests in progress as it may";
    }
    return "";
}

void admission::opened() {
    const std::lock_guard<std::mutex> held(lock_);
    ++open_;
}

void admission::closed(const std::string &address) {
    const std::lock_guard<std::mutex> held(lock_);
    // Needs an earlier opened(): the count is unsigned and would wrap below zero. With an empty
    // address give_back() finds no entry, so only this total drops.
    --open_;
    give_back(connections_of_, address);
}

void admission::count(const std::string &address) {
    const std::lock_guard<std::mutex> held(lock_);
    ++connections_of_[address];
}

void admission::requested(const std::string &address) {
    const std::lock_guard<std::mutex> held(lock_);
    ++requests_of_[address];
}

void admission::answered(const std::string &address) {
    const std::lock_guard<std::mutex> held(lock_);
    give_back(requests_of_, address);
}

std::size_t admission::open() const {
    const std::lock_guard<std::mutex> held(lock_);
    return open_;
}

// The caller must already hold lock_, which cannot be taken twice. An address with no entry is
// left alone.
void admission::give_back(std::map<std::string, std::size_t> &counts, const std::string &address) {
    const auto found = counts.find(address);
    // A count of 2 becomes 1 and stays, while 1 becomes 0 and its entry goes.
    if (found != counts.end() && --found->second == 0) {
        counts.erase(found);
    }
}

} // namespace net
