// The desktop game: a window, the keyboard and the speaker, then the game.
// It takes no command line. The instructions come from the current folder,
// else from the data folder of the install the program belongs to. Closing the window, SIGINT or
// SIGTERM end the game from whatever it waits for; it then silences the speaker, closes what is
// open and returns 0. Without a window to draw in it says why and returns 1.
#include "app/data_folders.h"
#include "game/main.h"
#include "platform/backend.h"
#include "platform/desktop/desktop.h"
#include "platform/file_folders.h"
#include "platform/pc.h"

#include <cstdio>

int main() {
    pc::desktop_backend machine;
    if (!machine.ready()) {
        std::fprintf(stderr, "skyhurlers: cannot open the game window: %s\n",
                     machine.error().c_str());
        return 1;
    }
    pc::look_for_files_in(app::data_folders());
    pc::use_backend(&machine);
    pc::reset_machine();
    try {
        GameMain();
    } catch (const pc::quit &) {
    }
    pc::reset_machine();
    pc::use_backend(nullptr);
    return 0;
}
