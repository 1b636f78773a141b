// Replaying a trace: the graphics and console calls of a recorded run drawn
// again on the screen without the game, to render or to measure any run.
#pragma once

#include "platform/trace_reader.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// Makes the calls on the current screen, console cursor and drawing state, as
// the game made them; printf's and fputs' bytes reach the console exactly.
void run_calls(const std::vector<pc::replay_call> &calls);

// parse_trace then run_calls: nothing is drawn when a line is malformed.
bool replay_trace(std::string_view trace, std::string *error);
bool replay_trace(std::istream &trace, std::string *error);

} // namespace harness
