// The screen, the installed back end, and the reset to power-on.
#include "backend.h"
#include "framebuffer.h"
#include "internal.h"
#include "pc.h"
#include "raster.h"

namespace pc {

namespace {

// Keys for a machine that has none: the source has ended from the start.
class no_keys final : public key_source {
  public:
    std::optional<int> poll(long) override { return std::nullopt; }
    bool ended() const override { return true; }
};

// Used while no run is on: no keys, no time, no sound, nowhere to present.
class absent_backend final : public backend {
  public:
    absent_backend() { use_keys(keys_); }
    void present(const framebuffer &, int, int) override {}
    void wait(int) override {}
    void idle(long) override {}
    void tone(int) override {}
    long seconds_now() override { return 0; }
    long clock_ms() override { return 0; }

  private:
    no_keys keys_;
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
