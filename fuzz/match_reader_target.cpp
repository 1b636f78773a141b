// The libFuzzer entry for the match file reader: any bytes are read, and a
// file it accepts must be exactly what the writer makes of what was read, so
// a match has one file and a file one match.
#include "record/match_format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    record::match played;
    std::string error;
    if (!record::decode_match(bytes, played, error)) {
        if (error.empty() || error.find('\n') != std::string::npos || !played.keys.empty()) {
            std::fprintf(stderr, "a refusal without one line of reason, or with keys kept\n");
            std::abort();
        }
        return 0;
    }
    if (record::encode_match(played) != bytes) {
        std::fprintf(stderr, "an accepted file that the writer would write otherwise\n");
        std::abort();
    }
    return 0;
}
