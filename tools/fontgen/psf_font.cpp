// PSF1 fonts as the Linux console keeps them, gzipped; zlib reads the file.
#include "psf_font.h"

#include <zlib.h>

#include <stdexcept>

namespace fontgen {

namespace {

// Inflates the file chunk by chunk into memory; zlib passes a file without a gzip header through
// unchanged, so an uncompressed font loads too.
std::vector<std::uint8_t> read_gzip(const std::string &path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    int got = 0;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // Noted before closing, so the handle is released on the failing path as well.
    const bool failed = got < 0;
    gzclose(file);
    if (failed) {
        throw std::runtime_error("cannot decompress " + path);
    }
    return bytes;
}

std::uint32_t little_endian_16(const std::vector<std::uint8_t> &bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

// PSF1 table: per glyph, 16-bit code points up to 0xFFFF; 0xFFFE starts
// sequences, which are skipped.
void read_psf1_table(const std::vector<std::uint8_t> &bytes, std::size_t at, psf_font &font) {
    // The table holds no glyph numbers: the index advances at each 0xFFFF, so a glyph without code
    // points still needs its terminator. If the table ends early, the remaining glyphs get no
    // entries.
    for (int index = 0; index < font.glyph_count && at + 1 < bytes.size(); ++index) {
        bool in_sequence = false;
        while (at + 1 < bytes.size()) {
            const std::uint32_t value = little_endian_16(bytes, at);
            at += 2;
            if (value == 0xFFFF) {
                break;
            }
            if (value == 0xFFFE) {
                in_sequence = true;
            } else if (!in_sequence) {
                // emplace keeps an existing entry, so a code point listed under two glyphs stays
                // with the lower index.
                font.glyph_of_code_point.emplace(value, index);
            }
        }
    }
}

} // namespace

int psf_font::glyph_index(std::uint32_t code_point) const {
    const auto found = glyph_of_code_point.find(code_point);
    if (found != glyph_of_code_point.end()) {
        return found->second;
    }
    // Only a font with no mappings uses the code as index: with 256 glyphs, 255 passes and 256
    // throws. Once there are mappings, an unlisted code throws.
    if (glyph_of_code_point.empty() && code_point < static_cast<std::uint32_t>(glyph_count)) {
        return static_cast<int>(code_point);
    }
    throw std::runtime_error("the font has no glyph for code " + std::to_string(code_point));
}

psf_font read_psf_gz(const std::string &path) {
    const std::vector<std::uint8_t> bytes = read_gzip(path);
    if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04) {
        throw std::runtime_error(path + " is not a PSF1 console font");
    }
    psf_font font;
    const std::uint8_t mode = bytes[2];
    font.glyph_count = (mode & 0x01) != 0 ? 512 : 256;
    font.height = bytes[3];
    const std::size_t glyphs_at = 4;
    // One byte per row: 256 glyphs of height 16 take 4096 bytes, so a table would start at offset
    // 4100.
    const std::size_t size = static_cast<std::size_t>(font.glyph_count) * font.height;
    if (font.height < 1 || glyphs_at + size > bytes.size()) {
        throw std::runtime_error(path + " is truncated");
    }
    font.bitmaps.assign(bytes.begin() + glyphs_at,
                        bytes.begin() + static_cast<std::ptrdiff_t>(glyphs_at + size));
    // Either of these two mode bits means that a table follows the bitmaps.
    if ((mode & 0x06) != 0) {
        read_psf1_table(bytes, glyphs_at + size, font);
    }
    return font;
}

} // namespace fontgen
