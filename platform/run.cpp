// The start-and-stop sequence of a run, and the two waits every back end shares:
// presenting what changed, and taking a key from the key source.
#include "run.h"

#include "internal.h"
#include "pc.h"
#include "trace.h"

namespace pc {

void present_changes(backend &devices) {
    framebuffer &shown = screen();
    if (shown.changed()) {
        devices.present(shown, shown.first_changed, shown.last_changed);
        shown.forget_changes();
    }
}

int take_key(backend &devices) {
    present_changes(devices);
    devices.waiting_for_key();
    key_source &source = devices.keys();
    source.key_wait_begins(devices.clock_ms());
    for (;;) {
        if (const std::optional<int> key = source.poll(devices.clock_ms())) {
            return *key & 0xFF;
        }
        if (source.ended()) {
            throw quit{};
        }
        devices.idle(source.next_due_ms());
    }
}

namespace {

// Silences the speaker, closes the files and uninstalls the back end however
// the run ends, an exception from a caller's hook included. The key source
// wakes the back end only during the run: a source fed from another thread
// never reaches a back end that is gone.
class installed_backend {
  public:
    explicit installed_backend(backend &devices) : backend_(devices) {
        use_backend(&devices);
        reset_machine();
        devices.keys().set_waker([&devices] { devices.wake(); });
    }
    ~installed_backend() {
        backend_.keys().set_waker(nullptr);
        backend_.tone(0);
        close_all_files();
        use_backend(nullptr);
    }
    installed_backend(const installed_backend &) = delete;
    installed_backend &operator=(const installed_backend &) = delete;

  private:
    backend &backend_;
};

} // namespace

run_end run(backend &devices, const std::function<void()> &game) {
    const installed_backend installed(devices);
    run_end end = run_end::returned;
    try {
        game();
        present_changes(devices);
    } catch (const quit &) {
        end = run_end::quit;
    }
    if (tracing()) {
        trace_line("end").word(end == run_end::returned ? "return" : "keys");
        trace_flush();
    }
    return end;
}

} // namespace pc
