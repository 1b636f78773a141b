// RGBA PNG files: libpng gives bytes R, G, B, A; the pictures hold 0xRRGGBBAA.
#include "rgba_png.h"

#include <png.h>

namespace icons {

namespace {

// Pictures larger than this are refused rather than read.
constexpr png_uint_32 largest_side = 8192;

} // namespace

// Fills picture only once libpng has decoded everything, so a file that fails to decode leaves the
// caller's picture as it was.
bool read_rgba_png(const std::string &path, rgba_picture &picture, std::string &error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // The header alone gives the size, so this test comes before the pixel buffer is allocated: at
    // most 8192 x 8192 x 4 bytes, 256 MiB.
    if (image.width > largest_side || image.height > largest_side) {
        error = path + ": larger than " + std::to_string(largest_side) + " pixels a side";
        png_image_free(&image);
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer from the format; libpng then
    // converts greys, palettes and files without alpha to four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(bytes.size() / 4);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // The bytes 11 22 33 44 become 0x11223344, whatever the machine's byte order.
        picture.pixels[i] = static_cast<std::uint32_t>(bytes[4 * i]) << 24 |
                            static_cast<std::uint32_t>(bytes[4 * i + 1]) << 16 |
                            static_cast<std::uint32_t>(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
    }
    return true;
}

// The picture must hold width x height pixels, since libpng reads that many from the buffer.
bool write_rgba_png(const std::string &path, const rgba_picture &picture, std::string &error) {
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
    // The first 0 says the samples are already 8-bit, the second that rows follow each other
    // without padding.
    if (png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) == 0) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace icons
