// Temporary directories, the current directory, and whole-file reads and writes.
#include "scratch_place.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace reliability {

// Makes a uniquely named directory under the system's temporary one and deletes it with the
// object. Entering it remembers the current directory, which the destructor restores before it
// removes the files. The free functions read and write whole files in binary, so bytes pass
// unchanged.
scratch_place::scratch_place() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "skyhurlers-reliability-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so the pattern afterwards holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    path_ = pattern;
}

scratch_place::~scratch_place() {
    // With an error_code these calls do not throw their filesystem errors out of the destructor.
    std::error_code ignored;
    if (!previous_.empty()) {
        std::filesystem::current_path(previous_, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void scratch_place::enter() {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

std::filesystem::path repository_rules() {
    return std::filesystem::path(SKYHURLERS_SOURCE_DIR) / "rules.txt";
}

std::string read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace reliability
