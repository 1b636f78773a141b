// The desktop game's remembered settings: $XDG_CONFIG_HOME/skyhurlers/settings.ini
// (~/.config/... when XDG_CONFIG_HOME is not set), one `key=value` a line:
//   fullscreen=yes|no  scale=auto|fill|1..8  whole=yes|no (a window covering
//   the screen keeps a whole multiple)  x=N y=N (the window's inside's place)
//   muted=yes|no  volume=0..100
// A file that cannot be used, or a line of it, is passed over with one line
// of explanation; every good line still counts.
#pragma once

#include "platform/desktop/choices.h"

#include <string>
#include <string_view>

namespace app {

// The file's path, or "" when neither XDG_CONFIG_HOME nor HOME names a folder.
std::string settings_path();

// Sets in `into` every setting that `text` holds with a good value. When a
// line is unusable, `problem` says so in one line (the first such line, and
// how many more there were).
void parse_settings(std::string_view text, pc::desktop::choices &into, std::string &problem);
std::string format_settings(const pc::desktop::choices &values);

// The file at `path` parsed into `into`. A missing file is the first run and
// no problem; any other file that cannot be read leaves `into` as it was.
void read_settings(const std::string &path, pc::desktop::choices &into, std::string &problem);

// Writes `values` to `path` atomically (a temporary file renamed over it),
// making its folder if needed. A file without write permission is left as it
// is. False with the reason in `problem` when nothing was written.
bool write_settings(const std::string &path, const pc::desktop::choices &values,
                    std::string &problem);

} // namespace app
