// The compression function works on 64-byte blocks; what is left over waits
// in `pending_` for the next piece or for the final padding.
#include "sha256.h"

#include <algorithm>
#include <cstring>

namespace net {

namespace {

// Digests a byte stream: add() cuts it into 64-byte blocks, block() folds each into the eight
// words of `state_`, and hex() pads the tail through add() and prints those words. Each block
// starts from the state the one before left, so pieces must be added in order, though where they
// are split does not matter.
constexpr std::uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<std::uint32_t, 8> INITIAL_STATE = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// `by` must be 1 to 31, since a shift by 32 is undefined; the calls here use 2 to 25.
std::uint32_t rotate_right(std::uint32_t value, int by) {
    return (value >> by) | (value << (32 - by));
}

} // namespace

sha256::sha256() : state_(INITIAL_STATE) {}

void sha256::block(const std::uint8_t *bytes) {
    std::uint32_t schedule[64];
    for (int i = 0; i < 16; ++i) {
        // The first byte is the highest: 61 62 63 80 in hex becomes 0x61626380. The casts come
        // before the shifts because a byte of 0x80 or more, promoted to int, would not fit once
        // shifted by 24.
        schedule[i] = static_cast<std::uint32_t>(bytes[4 * i]) << 24 |
                      static_cast<std::uint32_t>(bytes[4 * i + 1]) << 16 |
                      static_cast<std::uint32_t>(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
    }
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t low = schedule[i - 15];
        const std::uint32_t high = schedule[i - 2];
        const std::uint32_t sigma0 = rotate_right(low, 7) ^ rotate_right(low, 18) ^ (low >> 3);
        const std::uint32_t sigma1 = rotate_right(high, 17) ^ rotate_right(high, 19) ^ (high >> 10);
        schedule[i] = schedule[i - 16] + sigma0 + schedule[i - 7] + sigma1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t sum1 = rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t first = h + sum1 + choice + ROUND_CONSTANTS[i] + schedule[i];
        const std::uint32_t sum0 = rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t second = sum0 + majority;
        // Each word takes its neighbour's old value, so the moves run from h back to a; in the
        // other order one value would spread through several words.
        h = g;
        g = f;
        f = e;
        e = d + first;
        d = c;
        c = b;
        b = a;
        a = first + second;
    }
    const std::uint32_t worked[8] = {a, b, c, d, e, f, g, h};
    for (int i = 0; i < 8; ++i) {
        state_[i] += worked[i];
    }
}

void sha256::add(const void *data, std::size_t size) {
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    total_ += size;
    while (size > 0) {
        // With nothing waiting, whole blocks are read straight from the caller's memory: of 130
        // bytes, 128 go this way and 2 wait.
        if (pending_size_ == 0 && size >= pending_.size()) {
            block(bytes);
            bytes += pending_.size();
            size -= pending_.size();
            continue;
        }
        // Takes no more than completes the waiting block: with 60 bytes waiting and 10 given, 4
        // fill it and the loop stores the other 6.
        const std::size_t taken = std::min(size, pending_.size() - pending_size_);
        std::memcpy(pending_.data() + pending_size_, bytes, taken);
        pending_size_ += taken;
        bytes += taken;
        size -= taken;
        if (pending_size_ == pending_.size()) {
            block(pending_.data());
            pending_size_ = 0;
        }
    }
}

std::string sha256::hex() {
    // Taken before the padding, which add() counts into `total_` too.
    const std::uint64_t bits = total_ * 8;
    const std::uint8_t one_bit = 0x80;
    add(&one_bit, 1);
    const std::uint8_t zero = 0;
    // Stops 8 bytes short of a block, so that the length fills it and runs the last block(). After
    // 3 bytes of data, 52 zeros follow the marker; with 60 waiting, 3 zeros finish that block and
    // 56 start another.
    while (pending_size_ != 56) {
        add(&zero, 1);
    }
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    }
    add(length, sizeof length);
    static const char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (const std::uint32_t word : state_) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            text += DIGITS[(word >> shift) & 0xf];
        }
    }
    return text;
}

} // namespace net
