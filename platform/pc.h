// The PC the game runs on: graphics screen, console text, keyboard, speaker,
// clock, random numbers and the one text file, under their classic names.
// Everything lives in namespace pc so that nothing collides with the C library;
// the game calls pc::setcolor, pc::printf, pc::getch and so on.
#pragma once

#include <cstdint>

namespace pc {

// The graphics library's 16 palette indices.
enum COLORS : std::int16_t {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};

// The codes getch returns for the keys that type no printable character.
// The page's script takes them from here too (generated into key_codes.js).
enum key_codes : int { KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_ENTER = 13, KEY_ESC = 27 };

// setfillstyle's patterns: the empty one fills with the background, every
// other one is drawn solid.
enum fill_patterns : int { EMPTY_FILL = 0, SOLID_FILL = 1 };

// settextstyle's fonts and directions: the 8 x 8 bitmap font and the stroked one;
// only horizontal text is drawn.
enum font_names : int { DEFAULT_FONT = 0, TRIPLEX_FONT = 1 };
enum text_directions : int { HORIZ_DIR = 0, VERT_DIR = 1 };

// settextjustify's values, horizontal and vertical.
enum text_justification : int {
    LEFT_TEXT = 0,
    CENTER_TEXT = 1,
    RIGHT_TEXT = 2,
    BOTTOM_TEXT = 0,
    TOP_TEXT = 2
};

// The stroked font and the screen driver linked into the program.
struct linked_font {
    const char *name;
};
struct linked_driver {
    const char *name;
};
extern const linked_font triplex_font;
extern const linked_driver EGAVGA_driver;

// ---- graphics ----
int registerbgifont(const linked_font &font);
int registerbgidriver(const linked_driver &driver);
void initgraph(int *driver, int *mode, const char *path);
void closegraph();
void clearviewport();
void setcolor(int colour);
void setfillstyle(int pattern, int colour);
void fillellipse(int x, int y, int xradius, int yradius);
void line(int x1, int y1, int x2, int y2);
void putpixel(int x, int y, int colour);
void floodfill(int x, int y, int border);
void settextstyle(int font, int direction, int size);
void settextjustify(int horizontal, int vertical);
void outtextxy(int x, int y, const char *text);

// ---- console text over the graphics screen ----
struct FILE;
extern FILE *const console; // the game's standard output

void gotoxy(int column, int row);
int printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
int fputs(const char *text, FILE *stream);

// ---- keyboard, speaker, time, random numbers ----
int getch();
void sound(int hertz);
void nosound();
void delay(int milliseconds);
long time(long *result);
void srand(unsigned seed);
int rand();

// ---- the instructions file ----
FILE *fopen(const char *name, const char *mode);
char *fgets(char *buffer, int size, FILE *stream);
int feof(FILE *stream);
int fclose(FILE *stream);

// Thrown out of a wait when the program must end at once (the window was
// closed, the key script ran out); the entry point catches it.
struct quit {};

} // namespace pc
