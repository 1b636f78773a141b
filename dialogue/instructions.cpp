// The instructions pager: rules.txt from the current directory, shown a page
// at a time on the text rows, with ENTER after every page and at the end.
#include "dialogue/instructions.h"

#include "dialogue/keyboard.h"
#include "platform/pc.h"

namespace {

constexpr int FIRST_ROW = 3;
constexpr int READS_PER_PAGE = 20;
// A page restarts the count here, so later pages hold two reads fewer.
constexpr int COUNT_AFTER_BREAK = 2;

} // namespace

void Instructions() {
    char lines[80];
    int linenum = 0;
    pc::clearviewport();
    pc::FILE *reading = pc::fopen("rules.txt", "r");
    pc::gotoxy(1, FIRST_ROW);
    if (reading == nullptr) {
        pc::printf("The instructions file cannot be found.  Check installation.");
    } else {
        while (pc::feof(reading) == 0) {
            ++linenum;
            pc::fgets(lines, sizeof lines, reading);
            if (pc::feof(reading) == 0) {
                pc::fputs(lines, pc::console);
            }
            if (linenum == READS_PER_PAGE) {
                linenum = COUNT_AFTER_BREAK;
                Pause();
                pc::clearviewport();
                pc::gotoxy(1, FIRST_ROW);
            }
        }
        pc::fclose(reading);
    }
    Pause();
}
