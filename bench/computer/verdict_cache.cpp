// One verdict a line: the key, then 1 or 0 for a hit, the shortest hit's
// frames, its speed and angle.
#include "bench/computer/verdict_cache.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace computer_bench {

namespace {

// Keeps the solver's verdicts in memory and in a folder of text files, so that a field is solved
// once and then looked up by later runs. The constructor loads the folder, store notes new
// verdicts, and save writes only those to a file of their own, leaving existing files as they are.
// The digest covers ground, wind and launcher positions, so a changed field gets a new key.
std::uint64_t field_digest(const gameview &view) {
    std::uint64_t digest = 1469598103934665603ULL;
    const auto mix = [&digest](long value) {
        digest = (digest ^ static_cast<std::uint64_t>(value)) * 1099511628211ULL;
    };
    for (const int16 row : view.ground) {
        mix(row);
    }
    mix(view.wind);
    for (int side = 0; side < 2; ++side) {
        mix(view.foot_column[side]);
        mix(view.foot_row[side]);
    }
    return digest;
}

} // namespace

// The key must hold no whitespace, since the loader splits each line on it. Hex is switched on
// last and so affects the digest alone.
std::string verdict_key(const match_settings &settings, int fall, int side, const gameview &view) {
    std::ostringstream key;
    key << settings.clock_value << '/' << settings.gravity << '/' << settings.drag_units << '/'
        << settings.windset << '/' << fall << '/' << side << '/' << std::hex << field_digest(view);
    return key.str();
}

verdict_cache::verdict_cache(std::string folder) : folder_(std::move(folder)) {
    // With the error codes, a folder that can't be made or opened leaves the cache empty instead
    // of throwing.
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    for (const auto &entry : std::filesystem::directory_iterator(folder_, error)) {
        if (entry.path().extension() != ".txt") {
            continue;
        }
        std::ifstream in(entry.path());
        std::string key;
        verdict found;
        int exists = 0;
        // Reading a file stops at the first entry that doesn't parse, and the entries before it
        // stay.
        while (in >> key >> exists >> found.shortest_frames >> found.speed >> found.angle) {
            found.hit_exists = exists == 1;
            known_[key] = found;
        }
    }
}

const verdict *verdict_cache::find(const std::string &key) const {
    const auto known = known_.find(key);
    return known == known_.end() ? nullptr : &known->second;
}

void verdict_cache::store(const std::string &key, const verdict &found) {
    known_[key] = found;
    added_[key] = found;
}

bool verdict_cache::save(const std::string &name) const {
    if (added_.empty()) {
        return true;
    }
    std::filesystem::path path = std::filesystem::path(folder_) / (name + ".txt");
    // If run.txt and run-1.txt exist, the name "run" gives run-2.txt.
    for (int serial = 1; std::filesystem::exists(path); ++serial) {
        path = std::filesystem::path(folder_) / (name + "-" + std::to_string(serial) + ".txt");
    }
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        for (const auto &[key, found] : added_) {
            out << key << ' ' << (found.hit_exists ? 1 : 0) << ' ' << found.shortest_frames << ' '
                << found.speed << ' ' << found.angle << '\n';
        }
        if (!out) {
            return false;
        }
    }
    std::error_code error;
    // The loader skips the .partial extension, so it never reads a file that is still being
    // written.
    std::filesystem::rename(partial, path, error);
    return !error;
}

} // namespace computer_bench
