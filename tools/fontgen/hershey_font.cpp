// The .jhf format: a 5-character glyph number, a 3-digit count of pairs, then
// that many pairs of characters, each coordinate offset from 'R'. The first pair
// is the left and right bearing; " R" lifts the pen. A long record may wrap
// onto the next physical line, so line ends inside a record are skipped.
#include "hershey_font.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fontgen {

namespace {

class record_reader {
  public:
    explicit record_reader(std::string text) : text_(std::move(text)) {}

    bool at_end() {
        skip_line_ends();
        return position_ >= text_.size();
    }

    // The next `count` characters of the record, line ends skipped.
    std::string take(std::size_t count) {
        std::string taken;
        while (taken.size() < count) {
            skip_line_ends();
            if (position_ >= text_.size()) {
                throw std::runtime_error("a glyph record is cut short");
            }
            taken += text_[position_++];
        }
        return taken;
    }

  private:
    void skip_line_ends() {
        while (position_ < text_.size() && (text_[position_] == '\n' || text_[position_] == '\r')) {
            ++position_;
        }
    }

    std::string text_;
    std::size_t position_ = 0;
};

int number_in(const std::string &field) {
    int value = 0;
    bool any_digit = false;
    for (const char c : field) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any_digit = true;
        } else if (c != ' ' || any_digit) {
            throw std::runtime_error("bad number field '" + field + "'");
        }
    }
    if (!any_digit) {
        throw std::runtime_error("empty number field");
    }
    return value;
}

hershey_glyph read_glyph(record_reader &reader) {
    reader.take(5); // the glyph's number in Hershey's catalogue
    const int pairs = number_in(reader.take(3));
    if (pairs < 1) {
        throw std::runtime_error("a glyph record has no bearings");
    }
    const std::string bearings = reader.take(2);
    hershey_glyph glyph;
    glyph.left = bearings[0] - 'R';
    glyph.right = bearings[1] - 'R';
    glyph.strokes.emplace_back();
    for (int i = 1; i < pairs; ++i) {
        const std::string pair = reader.take(2);
        if (pair == " R") {
            if (!glyph.strokes.back().empty()) {
                glyph.strokes.emplace_back();
            }
        } else {
            glyph.strokes.back().push_back({pair[0] - 'R', pair[1] - 'R'});
        }
    }
    if (glyph.strokes.back().empty()) {
        glyph.strokes.pop_back();
    }
    return glyph;
}

} // namespace

std::vector<hershey_glyph> read_jhf(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    record_reader reader(contents.str());
    std::vector<hershey_glyph> glyphs;
    while (!reader.at_end()) {
        glyphs.push_back(read_glyph(reader));
    }
    return glyphs;
}

} // namespace fontgen
