// Standard error sent to /dev/null and back.
#include "quiet_stderr.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace pc::desktop {

quiet_stderr::quiet_stderr() : saved_(dup(STDERR_FILENO)) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) {
        // Flushed before the switch, so text already buffered still goes to the old target; the
        // destructor flushes first too, so text buffered meanwhile ends in /dev/null.
        std::fflush(stderr);
        dup2(nowhere, STDERR_FILENO);
    }
    if (nowhere >= 0) {
        close(nowhere);
    }
}

quiet_stderr::~quiet_stderr() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
}

} // namespace pc::desktop
