// Keeps standard error quiet for a while. The system libraries SDL tries while
// it looks for a screen or a sound device write their own complaints there;
// the game says in one line what came of it.
#pragma once

namespace pc::desktop {

class quiet_stderr {
  public:
    quiet_stderr();
    ~quiet_stderr();
    quiet_stderr(const quiet_stderr &) = delete;
    quiet_stderr &operator=(const quiet_stderr &) = delete;

  private:
    int saved_;
};

} // namespace pc::desktop
