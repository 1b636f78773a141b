// A trace's hash, as the recorded runs keep it: 64-bit FNV-1a in 16 hex digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace test_support {

inline std::string trace_hash(const std::string &trace) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char byte : trace) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001B3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace test_support
