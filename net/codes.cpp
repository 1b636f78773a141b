// Codes drawn from the OS's random source (getentropy: getrandom on Linux, the
// browser's crypto in the page's build), five bits a letter, compared without
// early exit.
#include "codes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace net {

namespace {
// Crockford's base 32: no I, L, O or U, so a code read aloud is not misheard.
constexpr std::string_view ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// getentropy gives at most 256 bytes a call.
constexpr std::size_t ENTROPY_CALL_CAP = 256;

void random_bytes(unsigned char *bytes, std::size_t count) {
    for (std::size_t have = 0; have < count; have += ENTROPY_CALL_CAP) {
        if (getentropy(bytes + have, std::min(ENTROPY_CALL_CAP, count - have)) != 0) {
            throw std::runtime_error("the system's random source failed");
        }
    }
}

bool in_alphabet(std::string_view text) {
    return text.find_first_not_of(ALPHABET) == std::string_view::npos;
}

} // namespace

std::string new_code(std::string_view prefix) {
    unsigned char bytes[CODE_LENGTH];
    random_bytes(bytes, sizeof bytes);
    std::string code(prefix);
    for (const unsigned char byte : bytes) {
        code.push_back(ALPHABET[byte & 31u]);
    }
    return code;
}

std::uint64_t random_token() {
    unsigned char bytes[8];
    random_bytes(bytes, sizeof bytes);
    std::uint64_t token = 0;
    for (const unsigned char byte : bytes) {
        token = token << 8 | byte;
    }
    return token;
}

bool well_formed_code(std::string_view code) {
    return code.size() >= CODE_LENGTH && code.size() <= CODE_LENGTH + CODE_PREFIX_CAP &&
           in_alphabet(code);
}

bool well_formed_prefix(std::string_view prefix) {
    return prefix.size() <= CODE_PREFIX_CAP && in_alphabet(prefix);
}

std::string_view code_prefix(std::string_view code) {
    return well_formed_code(code) ? code.substr(0, code.size() - CODE_LENGTH) : std::string_view();
}

std::string room_path(std::string_view code) {
    const std::string_view prefix = code_prefix(code);
    return prefix.empty() ? std::string("/ws") : "/ws/" + std::string(prefix);
}

std::string normal_code(std::string_view typed) {
    std::string code;
    for (const char letter : typed) {
        if (letter == '-' || letter == ' ') {
            continue;
        }
        code.push_back(letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A')
                                                      : letter);
    }
    return code;
}

bool same_code(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    }
    return difference == 0;
}

} // namespace net
