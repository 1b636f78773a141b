// skyhurlers-server as a child process on 127.0.0.1, for the tests of the
// server program itself and of servers behind a proxy.
#pragma once

#include "support/child_process.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace netplay_test {

// The server started in `directory` on a free port with `arguments`, through a
// shell that first sets the open-file limit when `open_files` is given; it
// dies with the test (a test that fails or is killed leaves none behind).
struct server_process {
    std::unique_ptr<test_support::running_child> child;
    unsigned short port = 0; // once it printed it; 0 if it never did

    explicit server_process(const std::filesystem::path &directory,
                            const std::vector<std::string> &arguments = {}, int open_files = 0,
                            const std::string &name = "server");
};

// The command that runs `command` so that it is killed when this test ends.
std::vector<std::string> dying_with_the_test(std::vector<std::string> command);

} // namespace netplay_test
