// fork, exec and wait4: the harness binary's status, its outputs through
// files in its directory, and its peak memory.
#include "child_process.h"

#include "scratch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char **environ;

namespace test_support {

namespace {

// The part of a NAME=VALUE setting up to and including its '='.
std::string setting_name(const std::string &setting) {
    return setting.substr(0, setting.find('=')) + '=';
}

// The inherited environment less what `settings` replaces, then `settings`,
// pointing into `settings`, which must outlive the result.
std::vector<char *> child_environment(std::vector<std::string> &settings) {
    std::vector<char *> envp;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string inherited(*entry);
        const bool replaced =
            std::any_of(settings.begin(), settings.end(), [&](const std::string &setting) {
                return inherited.rfind(setting_name(setting), 0) == 0;
            });
        if (!replaced) {
            envp.push_back(*entry);
        }
    }
    for (std::string &setting : settings) {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);
    return envp;
}

} // namespace

child_result run_program(const std::vector<std::string> &command,
                         const std::filesystem::path &directory,
                         const std::vector<std::string> &environment) {
    const std::filesystem::path out_path = directory / ".stdout";
    const std::filesystem::path err_path = directory / ".stderr";
    std::vector<std::string> words(command);
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> settings(environment);
    const std::vector<char *> envp = child_environment(settings);

    const pid_t child = fork();
    if (child == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    child_result result;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        if (WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        result.peak_resident_kb = usage.ru_maxrss;
    }
    result.out = read_whole_file(out_path);
    result.err = read_whole_file(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return result;
}

child_result run_headless_binary(const std::vector<std::string> &arguments,
                                 const std::filesystem::path &directory,
                                 const std::vector<std::string> &environment) {
    std::vector<std::string> command{HEADLESS_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_program(command, directory, environment);
}

} // namespace test_support
