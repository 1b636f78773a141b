// The keyboard line editors: Pause, YesNo, the name editor GetString and the
// number editor GetNum. Unwanted keys are dropped without an echo.
#include "dialogue/keyboard.h"

#include "base/values.h"
#include "platform/pc.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int ENTER = pc::KEY_ENTER;
constexpr int BACKSPACE = pc::KEY_BACKSPACE;

bool is_digit(int key) { return key >= '0' && key <= '9'; }

// Whether a character key (neither ENTER nor BACKSPACE) fits the name kind.
bool kind_accepts(int strtype, int key) {
    switch (strtype) {
    case 1:
        return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || is_digit(key) ||
               key == '!' || key == '_';
    case 2:
        return is_digit(key);
    default: // kind 0, and any kind no caller passes, take every character
        return true;
    }
}

bool string_accepts(int key, int count, int slength, int strtype) {
    if (key == ENTER || key == BACKSPACE) {
        return count > 0;
    }
    return count < slength && kind_accepts(strtype, key);
}

} // namespace

void Pause() {
    pc::gotoxy(49, 25);
    pc::printf("Press ENTER to continue . . .");
    int key = 0;
    do {
        key = pc::getch();
        pc::gotoxy(78, 25);
        pc::printf(" \b");
    } while (key != ENTER);
}

int YesNo(char char1, char char2) {
    int key = 0;
    do {
        key = pc::getch();
    } while (key != static_cast<unsigned char>(char1) && key != static_cast<unsigned char>(char2));
    pc::printf("%c", key);
    return key == static_cast<unsigned char>(char1) ? 1 : 0;
}

void GetString(int slength, int strtype, char *name) {
    // The buffer goes back to the heap on every way out, a quit from getch included.
    std::unique_ptr<char, decltype(&std::free)> sp(
        static_cast<char *>(std::calloc(static_cast<std::size_t>(slength) + 1, 1)), &std::free);
    if (!sp) {
        name[0] = '\0'; // no memory: an empty name rather than an unset one
        return;
    }
    int i = 0;
    for (;;) {
        int key = 0;
        do {
            key = pc::getch();
        } while (!string_accepts(key, i, slength, strtype));
        if (key == BACKSPACE) {
            --i;
            pc::printf("\b \b");
        } else if (key == ENTER) {
            sp.get()[i] = '\0';
            break;
        } else {
            sp.get()[i] = static_cast<char>(key);
            ++i;
            pc::printf("%c", key);
        }
    }
    std::strcpy(name, sp.get());
}

int GetNum(int digits, char *number) {
    int i = 0;
    for (;;) {
        const int key = pc::getch();
        if (is_digit(key) && i < digits) {
            pc::printf("%c", key);
            number[i] = static_cast<char>(key);
            ++i;
        } else if (key == ENTER && i > 0) {
            number[i] = '\0';
            break;
        } else if (key == BACKSPACE && i > 0) {
            --i;
            pc::printf("\b \b");
        }
    }
    return static_cast<int16>(std::atol(number));
}
