// The page's program formats text, characters and whole numbers only (the
// game's printf calls and the page's messages): its vsnprintf is the C
// library's own variant without floating point (Emscripten's vsniprintf),
// which keeps the float formatting out of the download. The link wraps
// vsnprintf with this (app/CMakeLists.txt).
#include <cstdarg>
#include <cstddef>

extern "C" int vsniprintf(char *text, std::size_t size, const char *format, std::va_list arguments);

extern "C" int __wrap_vsnprintf(char *text, std::size_t size, const char *format,
                                std::va_list arguments) {
    return vsniprintf(text, size, format, arguments);
}
