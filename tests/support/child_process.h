// Running skyhurlers-headless (or another program) from a test as a child
// process: how it ended, both of its outputs and the most memory it held.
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

// Runs `command` (a program's path, then its arguments) in `directory`, without
// a shell. Each NAME=VALUE of `environment` is set for the child, replacing
// what it inherits.
child_result run_program(const std::vector<std::string> &command,
                         const std::filesystem::path &directory,
                         const std::vector<std::string> &environment = {});

// run_program with the harness binary of this build.
child_result run_headless_binary(const std::vector<std::string> &arguments,
                                 const std::filesystem::path &directory,
                                 const std::vector<std::string> &environment = {});

} // namespace test_support
