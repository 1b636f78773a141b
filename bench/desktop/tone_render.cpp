// The sound of a run, made offline: reads a trace on standard input and plays
// its sound and nosound calls through the desktop speaker's own square wave,
// each lasting as long as the game's delays kept it on, into 32-bit float
// mono samples on standard output. bench/loudness.py measures them.
//   skyhurlers-headless --match M.skym --trace - | tone_render RATE VOLUME > sound.raw
#include "platform/desktop/square_wave.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fputs("usage: tone_render RATE VOLUME < TRACE > SAMPLES\n", stderr);
        return 2;
    }
    const int rate = std::atoi(argv[1]);
    pc::desktop::square_wave voice(rate);
    voice.set_volume(std::atoi(argv[2]));
    std::vector<float> samples;
    double due = 0.0; // samples owed so far, with the fraction a delay leaves
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("sound ", 0) == 0) {
            voice.set_frequency(std::atoi(line.c_str() + 6));
        } else if (line == "nosound") {
            voice.set_frequency(0);
        } else if (line.rfind("delay ", 0) == 0) {
            due += std::atoi(line.c_str() + 6) * rate / 1000.0;
            while (static_cast<double>(samples.size()) < due) {
                samples.push_back(voice.next_sample());
            }
        }
    }
    std::fwrite(samples.data(), sizeof(float), samples.size(), stdout);
    return 0;
}
