// fork and execve, then waitpid without blocking until the time is up.
#include "running_child.h"

#include "support/scratch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char **environ;

namespace netplay_test {

running_child::running_child(const std::vector<std::string> &arguments,
                             const std::filesystem::path &directory, const std::string &name)
    : out_(directory / (name + ".out")), err_(directory / (name + ".err")) {
    // The program's path is the first word because execve takes it from argv[0] and does not
    // search PATH.
    std::vector<std::string> words{HEADLESS_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `words`, so they are gathered only once that list is
    // complete: growing it could move the strings. The list is built before the fork, which leaves
    // the child little but system calls to make.
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // The files are opened before the chdir, so a relative `directory` still leads to them.
        const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) {
            // _exit skips the exit handlers and the stdio buffers the child copied from the test.
            _exit(127);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
}

running_child::~running_child() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Waiting after the kill collects the child, so no zombie stays behind.
        waitpid(pid_, nullptr, 0);
    }
}

test_support::child_result running_child::finish(std::chrono::milliseconds limit) {
    test_support::child_result result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (pid_ > 0) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // The process is collected and its number may be used again, so the destructor must no
            // longer signal it.
            pid_ = -1;
            // An end by a signal has no exit code and is reported as -1.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.out = test_support::read_whole_file(out_);
    result.err = test_support::read_whole_file(err_);
    return result;
}

std::string running_child::output() const { return test_support::read_whole_file(out_); }

} // namespace netplay_test
