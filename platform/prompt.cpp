// The one value of the prompt waited at, for the whole run.
#include "prompt.h"

namespace pc {

waiting_prompt &prompt_now() {
    static waiting_prompt now;
    return now;
}

} // namespace pc
