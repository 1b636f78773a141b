// The page's folder: a file is opened only when it is a regular file right in
// the folder (no symlink, FIFO, device or folder), without following links
// or waiting, so no request reads anything else or hangs the server.
#pragma once

#include <boost/beast/core/file_posix.hpp>

#include <string>

namespace net {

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

  private:
    int folder_ = -1;
};

} // namespace net
