// The window's icon: the game's 64-pixel icon as bytes R, G, B, A, drawn at
// build time from the title screen and carried inside the desktop program.
#pragma once

constexpr int WINDOW_ICON_SIZE = 64;
extern const unsigned char WINDOW_ICON_RGBA[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4];
