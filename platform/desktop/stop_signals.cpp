// The watcher of SIGINT and SIGTERM: a plain thread waiting in sigwait, so
// nothing runs in a signal handler's context.
#include "stop_signals.h"

#include <SDL.h>

#include <pthread.h>

namespace pc::desktop {

stop_signals::stop_signals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sigemptyset(&stopping_);
    sigaddset(&stopping_, SIGINT);
    sigaddset(&stopping_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping_, nullptr);
    watcher_ = std::thread([this] { watch(); });
}

stop_signals::~stop_signals() {
    closing_ = true;
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
    // The signals stay blocked: a late one during the last teardown steps is
    // not allowed to kill the program with a status of its own.
}

void stop_signals::watch() {
    for (;;) {
        int signal_number = 0;
        if (sigwait(&stopping_, &signal_number) != 0 || closing_) {
            return;
        }
        requested_ = true;
        SDL_Event wake{};
        wake.type = SDL_QUIT;
        SDL_PushEvent(&wake);
    }
}

} // namespace pc::desktop
