// openat relative to the folder opened once at start, O_NOFOLLOW, O_NONBLOCK
// (a FIFO opens at once and is then refused), and the type checked on the
// open file, so nothing swapped in between is served.
#include "page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace net {

namespace {

// Chooses which bytes of the page go out: accepted() turns the Accept-Encoding header into two
// flags, and open_for() uses them to put a compressed copy in the file's place. Files and copies
// are both opened through open(), so a copy passes the same checks. A page_folder owns one
// descriptor, opened by its constructor and closed by its destructor; -1 marks a folder that was
// moved from.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether an entry's parameters say q=0 (q=0, q=0.0, q=0.000): refused.
bool refused(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::size_t end = std::min(parameters.find(';'), parameters.size());
        std::string_view parameter = trimmed(parameters.substr(0, end));
        // The last parameter has no ';' after it, so end + 1 would pass the end; min then empties
        // the view and the loop stops.
        parameters.remove_prefix(std::min(end + 1, parameters.size()));
        if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
            parameter[1] == '=') {
            std::string_view value = parameter.substr(2);
            // The first q settles it: "0.000" has nothing but zeros and dots and is refused, "0.5"
            // stops at the 5 and is taken, and an empty value is taken.
            return !value.empty() && value.find_first_not_of("0.") == std::string_view::npos;
        }
    }
    return false;
}

} // namespace

// In "gzip;q=0, br" the first entry is cut at 8, leaving " br": gzip ends false and brotli true.
// If a name comes twice, the later entry wins.
accepted_encodings accepted(std::string_view accept_encoding) {
    accepted_encodings taken;
    while (!accept_encoding.empty()) {
        const std::size_t end = std::min(accept_encoding.find(','), accept_encoding.size());
        const std::string_view entry = accept_encoding.substr(0, end);
        accept_encoding.remove_prefix(std::min(end + 1, accept_encoding.size()));
        const std::size_t semicolon = std::min(entry.find(';'), entry.size());
        const std::string_view name = trimmed(entry.substr(0, semicolon));
        const bool ok = !refused(entry.substr(std::min(semicolon + 1, entry.size())));
        if (same_name(name, "br")) {
            taken.brotli = ok;
        } else if (same_name(name, "gzip")) {
            taken.gzip = ok;
        }
    }
    return taken;
}

page_folder::page_folder(const std::string &path)
    : folder_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (folder_ < 0) {
        throw std::runtime_error("cannot open the page's folder " + path);
    }
}

page_folder::~page_folder() {
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

page_folder::page_folder(page_folder &&other) noexcept
    : folder_(std::exchange(other.folder_, -1)) {}

// After the swap `other` holds the old descriptor and closes it in its own destructor. Assigning a
// folder to itself changes nothing.
page_folder &page_folder::operator=(page_folder &&other) noexcept {
    std::swap(folder_, other.folder_);
    return *this;
}

boost::beast::file_posix page_folder::open(const std::string &name) const {
    boost::beast::file_posix file;
    struct stat info {};
    // O_NOFOLLOW guards just the last part of a path, so a '/' is refused outright. Looking at the
    // type first keeps a device from being opened at all.
    if (name.find('/') != std::string::npos ||
        fstatat(folder_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
        return file;
    }
    const int fd = openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return file;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return file;
    }
    // From here `file` owns the descriptor and closes it; the failed check above had to close it
    // by hand.
    file.native_handle(fd);
    return file;
}

page_file page_folder::open_for(const std::string &name, accepted_encodings taken) const {
    page_file sent;
    // The file itself must open first, so a copy left without its original is not sent.
    sent.file = open(name);
    if (!sent.file.is_open()) {
        return sent;
    }
    const struct {
        bool wanted;
        const char *suffix;
        const char *encoding;
    } copies[] = {{taken.brotli, ".br", "br"}, {taken.gzip, ".gz", "gzip"}};
    // Brotli is tried before gzip; a wanted copy that is missing just passes the turn to the next.
    for (const auto &copy : copies) {
        if (copy.wanted) {
            boost::beast::file_posix compressed = open(name + copy.suffix);
            if (compressed.is_open()) {
                sent.plain = std::move(sent.file);
                sent.file = std::move(compressed);
                sent.encoding = copy.encoding;
                break;
            }
        }
    }
    return sent;
}

} // namespace net
