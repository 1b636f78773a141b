// Keeping the last matches: the folder made private on first use, names that
// sort by time, and a clean-up that only ever removes its own kind of file.
#include "kept_matches.h"

#include "app/user_folders.h"
#include "record/match_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace app {

namespace {

namespace fs = std::filesystem;

// match-YYYYMMDD-HHMMSS-NN.skym: NN tells apart matches that end in the same
// second, and the names still sort by time.
constexpr std::size_t KEPT_NAME_LENGTH = 29;
constexpr int MOST_IN_ONE_SECOND = 99;

bool kept_name(const std::string &name) {
    return name.size() == KEPT_NAME_LENGTH && name.rfind("match-", 0) == 0 &&
           name.compare(name.size() - 5, 5, ".skym") == 0;
}

// A name for a match ending now, after every kept match of the same second
// (even one already removed as the oldest could not take its place back); empty
// if the second's numbers are used up.
std::string free_name_for_now(const fs::path &folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char second[24];
    std::strftime(second, sizeof second, "match-%Y%m%d-%H%M%S-", &local);
    int last_serial = 0;
    std::error_code ignored;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (kept_name(name) && name.rfind(second, 0) == 0) {
            last_serial = std::max(last_serial, std::atoi(name.c_str() + std::strlen(second)));
        }
    }
    if (last_serial >= MOST_IN_ONE_SECOND) {
        return {};
    }
    char name[40];
    std::snprintf(name, sizeof name, "%s%02d.skym", second, last_serial + 1);
    return name;
}

void remove_oldest(const fs::path &folder) {
    std::error_code ignored;
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (kept_name(name) && entry.is_regular_file(ignored)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    for (std::size_t i = 0; i + KEPT_MATCHES < names.size(); ++i) {
        fs::remove(folder / names[i], ignored);
    }
}

} // namespace

std::string kept_matches_folder() { return user_folder("XDG_STATE_HOME", ".local/state"); }

bool keep_match(const record::match &played, std::string &path, std::string &error) {
    const std::string folder = kept_matches_folder();
    if (folder.empty()) {
        error = "no folder to keep the match in (neither XDG_STATE_HOME nor HOME is set)";
        return false;
    }
    if (!make_private_folder(folder, error)) {
        return false;
    }
    std::error_code failed;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, failed);
    const std::string name = free_name_for_now(folder);
    if (name.empty()) {
        error = folder + ": too many matches ended in this second";
        return false;
    }
    path = folder + "/" + name;
    if (!record::save_match(path, played, error)) {
        return false;
    }
    remove_oldest(folder);
    return true;
}

} // namespace app
