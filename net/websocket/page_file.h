// The page's folder: a file is opened only when it is a regular file right in
// the folder (no symlink, FIFO, device or folder), without following links
// or waiting, so no request reads anything else or hangs the server. The
// build's brotli and gzip copies beside a file (NAME.br, NAME.gz) are sent in
// its place to a browser that takes them.
#pragma once

#include <boost/beast/core/file_posix.hpp>

#include <string>
#include <string_view>

namespace net {

// The compressed copies a request takes, from its Accept-Encoding header
// (a name with q=0 is refused, as is everything when the header is absent).
struct accepted_encodings {
    bool brotli = false;
    bool gzip = false;
};
accepted_encodings accepted(std::string_view accept_encoding);

// A file of the page as it is sent: the file, or a copy and its Content-Encoding.
struct page_file {
    boost::beast::file_posix file;
    const char *encoding = nullptr; // "br", "gzip", or none for the file itself
    boost::beast::file_posix plain; // the file itself when a copy is sent, for its digest
};

class page_folder {
  public:
    // Throws std::runtime_error if the folder cannot be opened.
    explicit page_folder(const std::string &path);
    ~page_folder();
    page_folder(page_folder &&other) noexcept;
    page_folder &operator=(page_folder &&other) noexcept;
    page_folder(const page_folder &) = delete;
    page_folder &operator=(const page_folder &) = delete;

    // The file called `name` (a plain name, no '/'), or a file that is not open.
    boost::beast::file_posix open(const std::string &name) const;
    // The same, or in its place the copy the request takes best, if the file has it.
    page_file open_for(const std::string &name, accepted_encodings taken) const;

  private:
    int folder_ = -1;
};

} // namespace net
