// Temporary directories, the current directory, and whole-file reads and writes.
#include "scratch.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace test_support {

// Gives a test its own temporary directory, which is deleted with the object, and small helpers
// for whole files and lines. A test may enter the directory, and the destructor then goes back to
// the earlier one before it removes anything.
scratch_directory::scratch_directory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "skyhurlers-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    path_ = pattern;
}

scratch_directory::~scratch_directory() {
    // Cleanup errors land here instead of being thrown from a destructor.
    std::error_code ignored;
    if (!previous_.empty()) {
        std::filesystem::current_path(previous_, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void scratch_directory::enter() {
    // Entered twice, the directory before the first entry is the one to return to.
    if (previous_.empty()) {
        previous_ = std::filesystem::current_path();
    }
    std::filesystem::current_path(path_);
}

void scratch_directory::write(const std::string &name, const std::string &bytes) const {
    write_whole_file(path_ / name, bytes);
}

std::filesystem::path repository_rules() {
    return std::filesystem::path(SKYHURLERS_SOURCE_DIR) / "rules.txt";
}

// A file that cannot be opened reads as an empty string, without an error.
std::string read_whole_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_whole_file(const std::filesystem::path &path, const std::string &bytes) {
    // The temporary stream closes at the end of this statement, so the bytes can be read back as
    // soon as the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b", and empty text gives
    // none.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace test_support
