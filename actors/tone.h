// A tone on the speaker for a while: the building block of the launchers'
// firing sound and of the explosions.
#pragma once

#include "platform/pc.h"

inline void Tone(int hertz, int milliseconds) {
    pc::sound(hertz);
    pc::delay(milliseconds);
}
