// fork, exec and wait4: the harness binary's status and its peak memory.
#include "child_run.h"

#include "scratch_place.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

// Runs the headless binary once and waits for it without a time limit. The argument and
// environment arrays are finished before the fork, so the child allocates nothing before it calls
// execve. Standard output is thrown away, while standard error goes through a file in the run's
// directory that is read and removed once the child has ended.
extern char **environ;

namespace reliability {

child_result run_harness(const std::vector<std::string> &arguments,
                         const std::filesystem::path &directory,
                         const std::vector<std::string> &environment) {
    const std::filesystem::path err_path = directory / ".stderr";
    std::vector<std::string> words{HEADLESS_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> settings(environment);
    std::vector<char *> envp;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string inherited(*entry);
        const bool replaced =
            std::any_of(settings.begin(), settings.end(), [&](const std::string &s) {
                // The compared part includes the '=': HOME=/x gives 5 characters, so it replaces
                // HOME=/y but not HOMEPATH=/y.
                const std::size_t name_end = s.find('=') + 1;
                return inherited.compare(0, name_end, s, 0, name_end) == 0;
            });
        if (!replaced) {
            envp.push_back(*entry);
        }
    }
    for (std::string &setting : settings) {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        // Opened before chdir, so a relative path still counts from the parent's current
        // directory.
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (quiet < 0 || err < 0 || chdir(directory.c_str()) != 0) {
            // _exit skips the exit handlers and buffered output copied from the parent.
            _exit(127);
        }
        dup2(quiet, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    child_result result;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        // A child ended by a signal keeps the status of -1.
        if (WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        result.peak_resident_kb = usage.ru_maxrss;
    }
    result.err = read_file(err_path);
    std::filesystem::remove(err_path);
    return result;
}

} // namespace reliability
