// PNG files through libpng's simplified interface: the framebuffer's indices
// go out unchanged with the 16-colour palette, so a picture is exact and small.
#include "png.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace harness {

namespace {

// Both writers end in the same libpng call: the path overload opens the file, passes the stream
// on, closes it and puts the path in front of the reason. The palette is flattened to red, green
// and blue bytes once and kept for later pictures. read_png goes the other way and turns whatever
// the file holds into one packed colour per pixel, noting only whether it had a palette.
std::array<png_byte, 3 * 16> palette_bytes() {
    std::array<png_byte, 3 * 16> bytes{};
    for (std::size_t i = 0; i < pc::PALETTE_RGB.size(); ++i) {
        bytes[3 * i] = static_cast<png_byte>(pc::PALETTE_RGB[i] >> 16);
        bytes[3 * i + 1] = static_cast<png_byte>(pc::PALETTE_RGB[i] >> 8);
        bytes[3 * i + 2] = static_cast<png_byte>(pc::PALETTE_RGB[i]);
    }
    return bytes;
}

} // namespace

bool write_png(std::FILE *file, const pc::framebuffer &fb, std::string &error) {
    static const std::array<png_byte, 3 * 16> palette = palette_bytes();
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = pc::SCREEN_WIDTH;
    image.height = pc::SCREEN_HEIGHT;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(pc::PALETTE_RGB.size());
    // The stride equals the width because each pixel is one index byte. The 0 before the pixels
    // asks for no conversion to 8 bits.
    const int ok = png_image_write_to_stdio(&image, file, 0, fb.pixels.data(), pc::SCREEN_WIDTH,
                                            palette.data());
    if (ok == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    // Buffered bytes may fail only when they reach the disk, so success waits for the flush. The
    // stream stays open for the caller.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool write_png(const std::string &path, const pc::framebuffer &fb, std::string &error) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = write_png(file, fb, error);
    // The file is closed even after a failed write, but a close error is reported only if the
    // write succeeded, so the first reason is kept.
    if (std::fclose(file) != 0 && ok) {
        error = path + ": " + std::strerror(errno);
        ok = false;
    } else if (!ok) {
        error = path + ": " + error;
    }
    return ok;
}

bool read_png(const std::string &path, png_picture &picture, std::string &error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // This must be read before the next line replaces the file's format with the wanted one.
    picture.has_palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGB;
    // The size follows the new format, three bytes a pixel: a 2 x 2 picture takes 12 bytes and
    // gives 4 colours below.
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    picture.rgb.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
        picture.rgb[i] = static_cast<std::uint32_t>(bytes[3 * i]) << 16 |
                         static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    }
    return true;
}

} // namespace harness
