// One lookup for every folder of the player's, so that the settings and the
// kept matches follow the same rules.
#include "app/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace app {

std::string user_folder(const char *variable, const char *under_home) {
    const char *set = std::getenv(variable);
    if (set != nullptr && set[0] == '/') {
        return std::string(set) + "/skyhurlers";
    }
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/" + under_home + "/skyhurlers";
    }
    return "";
}

bool make_private_folder(const std::string &folder, std::string &error) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            const std::string part = folder.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                error = "cannot make " + part + ": " + std::strerror(errno);
                return false;
            }
        }
    }
    return true;
}

} // namespace app
