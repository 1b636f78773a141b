// Running a piece of a test as the unprivileged user "nobody", in a child process.
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// Only the child gives up root, since the calling process could not take it back; the result
// returns as raw bytes through a pipe.
std::string as_unprivileged_user(const std::function<std::string()> &work) {
    if (geteuid() != 0) {
        return work();
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        ::close(channel[0]);
        // The group goes first: once setuid has dropped root, setgid would be refused.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        const std::string result = work();
        const ssize_t written = ::write(channel[1], result.data(), result.size());
        _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 4);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    ssize_t got = 0;
    // Draining comes before waitpid, because a child whose result overfills the pipe blocks in
    // write until someone reads. The loop ends once no write end is open.
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return result;
}

} // namespace test_support
