// Keys typed ahead, in the order they were typed.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace pc {

class key_queue {
  public:
    void push(int code) { keys_.push_back(code & 0xFF); }
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    std::optional<int> pop() {
        if (keys_.empty()) {
            return std::nullopt;
        }
        const int code = keys_.front();
        keys_.pop_front();
        return code;
    }
    void clear() { keys_.clear(); }

  private:
    std::deque<int> keys_;
};

} // namespace pc
