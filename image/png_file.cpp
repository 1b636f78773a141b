// libpng's simplified interface: it reads any PNG as bytes R, G, B, A, and
// writes the screen's indices unchanged beside the 16-colour palette.
#include "png_file.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace image {

namespace {

// Pictures larger than this are refused rather than read.
constexpr png_uint_32 LARGEST_SIDE = 8192;

// Spreads each 0xRRGGBB entry into the three bytes libpng expects in a colour map: 0xAA5500
// becomes AA 55 00. The array has room for 16 entries, the last at bytes 45 to 47.
std::array<png_byte, 3 * 16> palette_bytes() {
    std::array<png_byte, 3 * 16> bytes{};
    for (std::size_t i = 0; i < pc::PALETTE_RGB.size(); ++i) {
        bytes[3 * i] = static_cast<png_byte>(pc::PALETTE_RGB[i] >> 16);
        bytes[3 * i + 1] = static_cast<png_byte>(pc::PALETTE_RGB[i] >> 8);
        bytes[3 * i + 2] = static_cast<png_byte>(pc::PALETTE_RGB[i]);
    }
    return bytes;
}

// The shared ending for libpng failures: it takes the message, releases what libpng holds and
// returns false, so callers can return its result directly.
bool failed(png_image &image, const std::string &path, std::string &error) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
}

} // namespace

bool read_png(const std::string &path, rgba_picture &picture, std::string &error,
              bool *has_palette) {
    png_image image{};
    // libpng checks the version before anything else, so it is set on every new png_image.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return failed(image, path, error);
    }
    // Checked from the header, before a buffer of up to 8192 x 8192 x 4 bytes (256 MiB) is
    // allocated.
    if (image.width > LARGEST_SIDE || image.height > LARGEST_SIDE) {
        error = path + ": larger than " + std::to_string(LARGEST_SIDE) + " pixels a side";
        png_image_free(&image);
        return false;
    }
    // Until this point image.format describes the file itself; the assignment below replaces it
    // with the format wanted, so the palette flag has to be read first.
    if (has_palette != nullptr) {
        *has_palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    }
    image.format = PNG_FORMAT_RGBA;
    // The size follows from the format just set: four bytes a pixel, with rows packed together.
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    // No background colour is given because alpha is kept, and no colour map because the output is
    // not indexed.
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        return failed(image, path, error);
    }
    // The picture is changed only from here on, after decoding has succeeded.
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(bytes.size() / 4);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = static_cast<std::uint32_t>(bytes[4 * i]) << 24 |
                            static_cast<std::uint32_t>(bytes[4 * i + 1]) << 16 |
                            static_cast<std::uint32_t>(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
    }
    return true;
}

// The pixels must number width x height, as libpng takes its row count and length from those two
// fields.
bool write_png(const std::string &path, const rgba_picture &picture, std::string &error) {
    std::vector<png_byte> bytes;
    bytes.reserve(picture.pixels.size() * 4);
    for (const std::uint32_t pixel : picture.pixels) {
        bytes.push_back(static_cast<png_byte>(pixel >> 24));
        bytes.push_back(static_cast<png_byte>(pixel >> 16));
        bytes.push_back(static_cast<png_byte>(pixel >> 8));
        bytes.push_back(static_cast<png_byte>(pixel));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) == 0) {
        return failed(image, path, error);
    }
    return true;
}

bool write_screen_png(std::FILE *file, const pc::framebuffer &screen, std::string &error) {
    // Built on the first call and kept for later ones.
    static const std::array<png_byte, 3 * 16> palette = palette_bytes();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = pc::SCREEN_WIDTH;
    image.height = pc::SCREEN_HEIGHT;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(pc::PALETTE_RGB.size());
    // A pixel is one byte, its palette index, so a row's stride is the screen's width.
    const int ok = png_image_write_to_stdio(&image, file, 0, screen.pixels.data(), pc::SCREEN_WIDTH,
                                            palette.data());
    if (ok == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    // Flushing brings out write errors, such as a full disk, that buffering would otherwise hide
    // until the file is closed.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool write_screen_png(const std::string &path, const pc::framebuffer &screen, std::string &error) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // The FILE form's reason has no file name; it is added below.
    bool ok = write_screen_png(file, screen, error);
    // The file is closed whether or not the write succeeded. A failed close counts as an error
    // too, but does not replace an earlier reason.
    if (std::fclose(file) != 0 && ok) {
        error = path + ": " + std::strerror(errno);
        ok = false;
    } else if (!ok) {
        error = path + ": " + error;
    }
    return ok;
}

} // namespace image
