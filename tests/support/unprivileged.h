// Tests of files that cannot be read or written need a user the files refuse:
// as root every file opens, so there the work runs as "nobody".
#pragma once

#include <functional>
#include <string>

namespace test_support {

// Runs `work` in a child process as the unprivileged user "nobody" (65534)
// when the tests run as root, else right here; returns what `work` returned.
std::string as_unprivileged_user(const std::function<std::string()> &work);

} // namespace test_support
