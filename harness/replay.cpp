// Replaying a trace: its drawing and console calls made again on the screen.
#include "replay.h"

#include "platform/framebuffer.h"
#include "platform/pc.h"
#include "platform/text.h"
#include "platform/trace.h"

#include <iterator>

namespace harness {

namespace {

using pc::replay_call;
using pc::replay_kind;

// Turns a recorded trace back into platform calls. The stream form of replay_trace reads the whole
// input into a string and hands it to the string_view form, which parses it into a vector of
// calls. run_calls then passes them one at a time to this switch, where the call's kind decides
// how many of its numbers are used and what each means. Order matters, because a line or a text is
// drawn with the colour and style that earlier calls left behind.
void run_call(const replay_call &call) {
    const auto &n = call.numbers;
    switch (call.kind) {
    case replay_kind::initgraph: {
        // initgraph takes pointers to both values, so the driver is copied out of the const call;
        // the mode starts at 0.
        int driver = n[0];
        int mode = 0;
        pc::initgraph(&driver, &mode, call.text.c_str());
        break;
    }
    case replay_kind::closegraph:
        pc::closegraph();
        break;
    case replay_kind::clearviewport:
        pc::clearviewport();
        break;
    case replay_kind::setcolor:
        pc::setcolor(n[0]);
        break;
    case replay_kind::setfillstyle:
        pc::setfillstyle(n[0], n[1]);
        break;
    case replay_kind::fillellipse:
        pc::fillellipse(n[0], n[1], n[2], n[3]);
        break;
    case replay_kind::line:
        pc::line(n[0], n[1], n[2], n[3]);
        break;
    case replay_kind::putpixel:
        pc::putpixel(n[0], n[1], n[2]);
        break;
    case replay_kind::floodfill:
        pc::floodfill(n[0], n[1], n[2]);
        break;
    case replay_kind::settextstyle:
        pc::settextstyle(n[0], n[1], n[2]);
        break;
    case replay_kind::settextjustify:
        pc::settextjustify(n[0], n[1]);
        break;
    case replay_kind::outtextxy:
        pc::outtextxy(n[0], n[1], call.text.c_str());
        break;
    case replay_kind::gotoxy:
        pc::gotoxy(n[0], n[1]);
        break;
    case replay_kind::printf:
        // Data and size are passed instead of c_str, so a zero byte inside the text does not cut
        // it short.
        pc::console_text("printf", call.text.data(), call.text.size());
        break;
    case replay_kind::fputs:
        pc::console_text("fputs", call.text.data(), call.text.size());
        break;
    }
}

} // namespace

void run_calls(const std::vector<replay_call> &calls) {
    for (const replay_call &call : calls) {
        run_call(call);
    }
}

bool replay_trace(std::string_view trace, std::string *error) {
    std::vector<replay_call> calls;
    if (!pc::parse_trace(trace, calls, error)) {
        return false;
    }
    run_calls(calls);
    return true;
}

bool replay_trace(std::istream &trace, std::string *error) {
    // The braces matter: with parentheses this line would declare a function.
    const std::string text{std::istreambuf_iterator<char>(trace), std::istreambuf_iterator<char>()};
    if (trace.bad()) {
        if (error != nullptr) {
            *error = "cannot read the trace";
        }
        return false;
    }
    return replay_trace(std::string_view(text), error);
}

} // namespace harness
