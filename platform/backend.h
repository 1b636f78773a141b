// What a back end is to the PC: its devices (a screen to present on, a speaker,
// a clock) and one key source. The platform drives it: it presents the screen
// when the game waits and the picture changed, and it asks the key source for
// keys, letting the back end idle in between.
#pragma once

#include "framebuffer.h"
#include "key_source.h"

namespace pc {

class backend {
  public:
    virtual ~backend() = default;

    key_source &keys() { return *keys_; }
    // From now on the keys come from `source` (often a source that wraps the
    // back end's own keyboard); it must outlive its use. Set it before a run:
    // the run hooks the source's waker to this back end and unhooks it at the end.
    void use_keys(key_source &source) { keys_ = &source; }

    // Shows rows first..last of `screen`; the other rows are as last presented.
    virtual void present(const framebuffer &screen, int first_row, int last_row) = 0;
    // Waits `milliseconds` (delay). May throw pc::quit.
    virtual void wait(int milliseconds) = 0;
    // Waits for a key: sleeps until an event, a wake() or clock_ms() reaches
    // `until_ms` (-1: no time limit), whichever comes first. May throw pc::quit.
    virtual void idle(long until_ms) = 0;
    // Ends an idle early; callable from any thread.
    virtual void wake() {}
    // The speaker: a square wave at `hertz`, or silence for 0.
    virtual void tone(int hertz) = 0;
    // The current time in seconds, as time(NULL) gives it.
    virtual long seconds_now() = 0;
    // Milliseconds since the back end started, for pacing keys.
    virtual long clock_ms() = 0;
    // The game starts to wait for a key (after the picture was presented).
    virtual void waiting_for_key() {}

  private:
    key_source *keys_ = nullptr;
};

// The back end the calls go to while a run is on.
void use_backend(backend *machine);
backend &current_backend();

// Everything back to power-on: black screen, default colours and text style,
// cursor home, no open files, random state 1, speaker silent. Tracing is kept.
void reset_machine();

// Hands the changed rows of the screen to the back end, if any changed.
void present_changes(backend &devices);

// The next key for getch: presents, then polls the back end's key source,
// idling while it has none. Throws pc::quit when the source has ended.
int take_key(backend &devices);

} // namespace pc
