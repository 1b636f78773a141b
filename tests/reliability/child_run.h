// Runs skyhurlers-headless as a child process and reports how it ended and
// the most memory it held.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace reliability {

struct child_result {
    int status = -1;           // exit status, or -1 when it did not exit normally
    long peak_resident_kb = 0; // ru_maxrss of the child
    std::string err;           // what it wrote on standard error
};

// Runs the harness binary with `arguments` in `directory`, without a shell.
// Each NAME=VALUE of `environment` is set for the child, replacing what it inherits.
child_result run_harness(const std::vector<std::string> &arguments,
                         const std::filesystem::path &directory,
                         const std::vector<std::string> &environment = {});

} // namespace reliability
