// The screen, the installed back end, and the reset to power-on.
#include "backend.h"
#include "framebuffer.h"
#include "internal.h"
#include "pc.h"
#include "raster.h"

namespace pc {

namespace {

// Used until a front end installs its own: no keys, no time, no sound.
class absent_backend final : public backend {
  public:
    int next_key() override { throw quit{}; }
    void wait(int) override {}
    void tone(int) override {}
    long seconds_now() override { return 0; }
};

absent_backend absent;
backend *installed = &absent;

} // namespace

framebuffer &screen() {
    static framebuffer the_screen;
    return the_screen;
}

void use_backend(backend *machine) { installed = machine != nullptr ? machine : &absent; }

backend &current_backend() { return *installed; }

void reset_machine() {
    clear_screen(screen());
    reset_graphics_state();
    reset_console();
    reset_random();
    close_all_files();
    installed->tone(0);
}

} // namespace pc
