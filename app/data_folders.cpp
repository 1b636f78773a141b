// The program's folder from the link the kernel keeps to the running binary,
// so an installed tree can be moved anywhere: only the path from the program to
// its data folder (SKYHURLERS_DATA_FROM_PROGRAM, set by the build) is fixed.
#include "app/data_folders.h"

#include <climits>
#include <unistd.h>

namespace app {

std::string program_folder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
        return "";
    }
    const std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? "/" : program.substr(0, slash);
}

std::vector<std::string> data_folders() {
    const std::string folder = program_folder();
    if (folder.empty()) {
        return {};
    }
    return {folder + "/" SKYHURLERS_DATA_FROM_PROGRAM, folder};
}

} // namespace app
