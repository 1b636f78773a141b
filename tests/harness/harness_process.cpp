// Starts the harness binary with fork and exec, its outputs going to files.
#include "harness_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace harness_test {

run_result run_headless_binary(const std::vector<std::string> &arguments,
                               const std::filesystem::path &directory) {
    const std::filesystem::path out_path = directory / ".stdout";
    const std::filesystem::path err_path = directory / ".stderr";
    // The program's own path comes first, as argv[0]. It is executed after the chdir, so a
    // relative path would be looked up from `directory`.
    std::vector<std::string> words{HEADLESS_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words) {
        // These pointers reach into `words`, which must not change or go away before execv.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // Both files are opened before the chdir, so that a relative `directory` still leads to
        // them.
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) {
            // _exit skips the exit handlers and the buffered output that the child inherited from
            // the test process.
            _exit(127);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    run_result result;
    int status = 0;
    // A failed fork or a child killed by a signal keeps status at -1; a failed setup or exec shows
    // as 127.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    result.out = read_whole_file(out_path);
    result.err = read_whole_file(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return result;
}

scratch_directory::scratch_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "harness-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in `pattern`.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    path_ = pattern;
}

scratch_directory::~scratch_directory() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_whole_file(const std::filesystem::path &path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_whole_file(const std::filesystem::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line end adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a",
    // "" and "b".
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace harness_test
