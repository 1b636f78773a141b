// Finding the pictures folder once, and writing a picture under a new name.
#include "screenshot_key.h"

#include "files/output_file.h"
#include "image/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace app {

namespace {

// Saves the screen picture as a PNG under a name no other file has. save_screenshot gets the
// folder from pictures_folder, builds a name from the local time and tries numbered variants until
// one can be created. The folder is an outside program's answer, used only if it is an absolute
// path to an existing folder.
bool is_folder(const std::string &path) {
    struct stat about {};
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &about) == 0 &&
           S_ISDIR(about.st_mode);
}

// The first line xdg-user-dir prints; it prints the home folder when the
// pictures folder is not set up.
std::string ask_xdg_user_dir() {
    std::FILE *answer = ::popen("xdg-user-dir PICTURES 2>/dev/null", "r");
    if (answer == nullptr) {
        return {};
    }
    char line[4096] = {};
    const bool got = std::fgets(line, sizeof line, answer) != nullptr;
    ::pclose(answer);
    std::string folder = got ? line : "";
    // The newline has to go or the path would not exist. An answer of "/" alone ends up empty,
    // which is_folder turns down.
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '/')) {
        folder.pop_back();
    }
    return folder;
}

} // namespace

std::string pictures_folder() {
    // The program is run once, at the first call; a folder set up later is noticed at the next
    // start.
    static const std::string folder = [] {
        const std::string pictures = ask_xdg_user_dir();
        if (is_folder(pictures)) {
            return pictures;
        }
        const char *home = std::getenv("HOME");
        return home != nullptr && is_folder(home) ? std::string(home) : std::string(".");
    }();
    return folder;
}

bool save_screenshot(const pc::framebuffer &picture, std::string &path, std::string &error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    files::sweep_temporaries(pictures_folder(), "skyhurlers-");
    const std::string stem = pictures_folder() + "/skyhurlers-" + stamp;
    // Copy 1 has no suffix, copy 2 ends in "-2.png", and the last tried is "-99.png".
    for (int copy = 1; copy <= 99; ++copy) {
        path = stem + (copy == 1 ? "" : "-" + std::to_string(copy)) + ".png";
        // Never over a picture that is there: the next number is tried.
        files::output_file file;
        if (!file.open(path, error, 0644, files::output_file::existing::keep)) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        if (!image::write_screen_png(file.stream(), picture, error)) {
            error = path + ": " + (error.empty() ? "cannot write it" : error);
            return false;
        }
        if (file.commit(error)) {
            return true;
        }
        // The name can also be taken between open and commit; the picture is then written afresh
        // under the next number.
        if (errno != EEXIST) {
            return false;
        }
    }
    error = stem + ".png: 99 pictures of the same second already";
    return false;
}

} // namespace app
