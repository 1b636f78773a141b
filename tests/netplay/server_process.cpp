// The port is read from the line the server prints as it starts listening.
#include "server_process.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace netplay_test {

// Where setpriv is not installed the command comes back unchanged, and only the child's owner ends
// it.
std::vector<std::string> dying_with_the_test(std::vector<std::string> command) {
    const char *const setpriv = "/usr/bin/setpriv";
    if (access(setpriv, X_OK) == 0) {
        command.insert(command.begin(), {setpriv, "--pdeathsig", "KILL", "--"});
    }
    return command;
}

server_process::server_process(const std::filesystem::path &directory,
                               const std::vector<std::string> &arguments, int open_files,
                               const std::string &name) {
    // The limit is set inside the shell and passes to the server through exec. As exec replaces
    // the shell, the child's process id is the server's own, so signals sent to it reach the
    // server. The binary is "$0" and the arguments are "$@", so none of them needs quoting.
    const std::string limit =
        open_files > 0 ? "ulimit -n " + std::to_string(open_files) + " && " : "";
    std::vector<std::string> command = {
        "/bin/sh", "-c", limit + "exec \"$0\" --port 0 --bind 127.0.0.1 \"$@\"", SERVER_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    child = std::make_unique<test_support::running_child>(dying_with_the_test(command), directory,
                                                          name);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (port == 0 && std::chrono::steady_clock::now() < deadline) {
        const std::string printed = child->output();
        const std::size_t at = printed.find(" port ");
        // The line must have its newline before the number is read, or a half-written "port 41"
        // could pass for 4123. The 6 skips the length of " port ".
        if (at != std::string::npos && printed.find('\n', at) != std::string::npos) {
            port = static_cast<unsigned short>(std::atoi(printed.c_str() + at + 6));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace netplay_test
