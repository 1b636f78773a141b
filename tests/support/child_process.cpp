// fork and execve, then wait4 without blocking until the time is up: the
// child's status, its outputs through files in its directory, its peak memory.
#include "child_process.h"

#include "scratch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

// Starts a program with its outputs sent to two files, then polls for its end until a limit. The
// process id is the shared state: it is positive while there is a child to wait for and -1 once
// that child has been reaped, which tells the destructor whether to kill. run_program wraps one
// such child from start to finish, and the headless functions only put the binary's path in front
// of the arguments.
extern char **environ;

namespace test_support {

namespace {

// The part of a NAME=VALUE setting up to and including its '='.
std::string setting_name(const std::string &setting) {
    // NAME=VALUE gives NAME=, and the '=' keeps a setting for PATH from also replacing PATHEXT.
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
            // This keeps the pointer from environ, as the local copy is gone after this round of
            // the loop.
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

running_child::running_child(const std::vector<std::string> &command,
                             const std::filesystem::path &directory, const std::string &name,
                             const std::vector<std::string> &environment)
    : out_(directory / (name + ".out")), err_(directory / (name + ".err")) {
    // execve wants writable char pointers, hence the copies. The fork gives the child its own
    // memory, so the parent can drop them when the constructor returns.
    std::vector<std::string> words(command);
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> settings(environment);
    const std::vector<char *> envp = child_environment(settings);
    // A failed fork leaves -1 here, which the other methods treat as no child to wait for.
    pid_ = fork();
    if (pid_ == 0) {
        // Both files are opened before chdir, so a relative directory is not applied twice.
        const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails; the parent then sees exit status 127.
        _exit(127);
    }
}

running_child::~running_child() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // The wait after the kill reaps the child, so no zombie stays behind.
        waitpid(pid_, nullptr, 0);
    }
}

child_result running_child::finish(std::chrono::milliseconds limit) {
    child_result result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    rusage usage{};
    // The loop looks for the exit before it looks at the clock, so a child that has already ended
    // keeps its real status even with a limit of zero. A second call skips the loop and returns -1
    // with the files read again.
    while (pid_ > 0) {
        const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
        if (done == pid_) {
            pid_ = -1;
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.peak_resident_kb = usage.ru_maxrss;
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Read only after the child is gone, so what it wrote up to its end is included.
    result.out = read_whole_file(out_);
    result.err = read_whole_file(err_);
    return result;
}

std::string running_child::output() const { return read_whole_file(out_); }

child_result run_program(const std::vector<std::string> &command,
                         const std::filesystem::path &directory,
                         const std::vector<std::string> &environment,
                         std::chrono::milliseconds limit) {
    child_result result;
    {
        // The file names are fixed, so two runs at the same time need different directories.
        running_child child(command, directory, ".child", environment);
        result = child.finish(limit);
    }
    std::filesystem::remove(directory / ".child.out");
    std::filesystem::remove(directory / ".child.err");
    return result;
}

std::vector<std::string> headless_command(const std::vector<std::string> &arguments) {
    std::vector<std::string> command{HEADLESS_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

child_result run_headless_binary(const std::vector<std::string> &arguments,
                                 const std::filesystem::path &directory,
                                 const std::vector<std::string> &environment,
                                 std::chrono::milliseconds limit) {
    return run_program(headless_command(arguments), directory, environment, limit);
}

} // namespace test_support
