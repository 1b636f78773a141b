// Reading a gzipped PC Screen Font (PSF1: 8 pixels wide) into glyph bitmaps.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fontgen {

struct psf_font {
    int height = 0;
    // glyph_count glyphs of `height` bytes each, one byte a row, top first,
    // the leftmost pixel in the high bit.
    std::vector<std::uint8_t> bitmaps;
    int glyph_count = 0;
    // Unicode code point -> glyph index, from the font's table when it has one.
    std::map<std::uint32_t, int> glyph_of_code_point;

    const std::uint8_t *glyph(int index) const {
        return bitmaps.data() + static_cast<std::size_t>(index) * height;
    }
    // The glyph that shows `code_point`: the font's table, else the same index.
    int glyph_index(std::uint32_t code_point) const;
};

// Throws std::runtime_error with a readable reason on any fault.
psf_font read_psf_gz(const std::string &path);

} // namespace fontgen
