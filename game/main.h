// The game's own main routine: start-up, title screen and the match loop.
#pragma once

// Returns when the players decline another match.
int GameMain();
