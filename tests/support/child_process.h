// Running skyhurlers-headless from a test as a child process: how it ended,
// both of its outputs and the most memory it held.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct child_result {
    int status = -1;           // the exit status, or -1 if it did not exit normally
    std::string out;           // what it wrote on standard output
    std::string err;           // what it wrote on standard error
    long peak_resident_kb = 0; // ru_maxrss of the child
};

// Runs the binary with `arguments` in `directory`, without a shell. Each
// NAME=VALUE of `environment` is set for the child, replacing what it inherits.
child_result run_headless_binary(const std::vector<std::string> &arguments,
                                 const std::filesystem::path &directory,
                                 const std::vector<std::string> &environment = {});

} // namespace test_support
