// What a back end provides to the PC: keys, waiting, the speaker tone and the
// clock. It presents pc::screen() whenever the game waits and the picture changed.
#pragma once

namespace pc {

class backend {
  public:
    virtual ~backend() = default;
    // Blocks until a key is there and returns its code (0..255). May throw pc::quit.
    virtual int next_key() = 0;
    // Waits `milliseconds`. May throw pc::quit.
    virtual void wait(int milliseconds) = 0;
    // The speaker: a square wave at `hertz`, or silence for 0.
    virtual void tone(int hertz) = 0;
    // The current time in seconds, as time(NULL) gives it.
    virtual long seconds_now() = 0;
    // initgraph and closegraph.
    virtual void graphics_opened() {}
    virtual void graphics_closed() {}
};

// The back end the calls go to; a front end installs it before the game starts.
void use_backend(backend *machine);
backend &current_backend();

// Everything back to power-on: black screen, default colours and text style,
// cursor home, no open files, random state 1, speaker silent. Tracing is kept.
void reset_machine();

} // namespace pc
