// skyhurlers-icons: crops a square out of a picture of the game and writes it
// at each icon size as DIR/skyhurlers-SIZE.png. The colour of the square's top
// left pixel is its background and becomes transparent. With --raw SIZE it
// also writes that size as DIR/skyhurlers-SIZE.rgba, the bytes R, G, B, A of
// each pixel, for a program to carry inside itself.
#include "box_scale.h"
#include "image/png_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int largest_icon = 4096;

const char usage[] = "usage: skyhurlers-icons [--raw SIZE] PICTURE.png X Y SIDE DIR SIZE...\n";

int fail(const std::string &message) {
    std::fprintf(stderr, "skyhurlers-icons: %s\n", message.c_str());
    return 2;
}

// A whole number from `low` to `high`, nothing else.
std::optional<int> whole_number(const std::string &text, int low, int high) {
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return std::nullopt;
    }
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// The pixels as bytes R, G, B, A.
bool write_raw(const std::string &path, const icons::rgba_picture &picture) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = true;
    for (const std::uint32_t pixel : picture.pixels) {
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(pixel >> 24), static_cast<unsigned char>(pixel >> 16),
            static_cast<unsigned char>(pixel >> 8), static_cast<unsigned char>(pixel)};
        ok = ok && std::fwrite(bytes, 1, 4, file) == 4;
    }
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::optional<int> raw_size;
    if (arguments.size() >= 2 && arguments[0] == "--raw") {
        raw_size = whole_number(arguments[1], 1, largest_icon);
        if (!raw_size) {
            return fail("--raw needs an icon size, not " + arguments[1]);
        }
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() < 6) {
        std::fputs(usage, stderr);
        return 2;
    }
    icons::rgba_picture picture;
    std::string error;
    if (!image::read_png(arguments[0], picture, error)) {
        return fail("cannot read " + error);
    }
    const std::optional<int> x = whole_number(arguments[1], 0, picture.width - 1);
    const std::optional<int> y = whole_number(arguments[2], 0, picture.height - 1);
    if (!x || !y) {
        return fail("the corner " + arguments[1] + " " + arguments[2] + " is outside " +
                    arguments[0]);
    }
    const std::optional<int> side =
        whole_number(arguments[3], 1, std::min(picture.width - *x, picture.height - *y));
    if (!side) {
        return fail("a square of side " + arguments[3] + " does not fit in " + arguments[0]);
    }
    const std::string &dir = arguments[4];
    std::vector<int> sizes;
    for (std::size_t i = 5; i < arguments.size(); ++i) {
        const std::optional<int> size = whole_number(arguments[i], 1, largest_icon);
        if (!size) {
            return fail("icon size " + arguments[i] + " is not from 1 to " +
                        std::to_string(largest_icon));
        }
        sizes.push_back(*size);
    }

    icons::rgba_picture square = icons::crop(picture, *x, *y, *side);
    icons::make_transparent(square, square.at(0, 0));
    for (const int size : sizes) {
        const std::string path = dir + "/skyhurlers-" + std::to_string(size) + ".png";
        if (!image::write_png(path, icons::box_scale(square, size), error)) {
            return fail("cannot write " + error);
        }
    }
    if (raw_size) {
        const std::string path = dir + "/skyhurlers-" + std::to_string(*raw_size) + ".rgba";
        if (!write_raw(path, icons::box_scale(square, *raw_size))) {
            return fail("cannot write " + path);
        }
    }
    return 0;
}
