// The instructions file, read as a DOS text file on every system: a carriage
// return followed by a line feed reaches the game as one line end. A file the
// front end keeps in memory comes first; a bare name missing from the current
// folder is looked for in the front end's folders.
#include "file_folders.h"
#include "internal.h"
#include "pc.h"
#include "trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

struct FILE {
    std::FILE *stream = nullptr;
    bool at_end = false;
};

namespace {

// Every file the game has open, so that a run that ends in the middle of the
// pager still closes it.
std::list<FILE> open_files;

std::vector<std::string> &search_folders() {
    static std::vector<std::string> folders;
    return folders;
}

struct file_in_memory {
    std::string name;
    std::string bytes;
};

std::vector<file_in_memory> &files_in_memory() {
    static std::vector<file_in_memory> files;
    return files;
}

// A stream over a file kept in memory, or null if there is none of that name.
std::FILE *open_in_memory(const char *name) {
    for (file_in_memory &file : files_in_memory()) {
        if (file.name == name) {
            // An empty buffer cannot be opened; an empty file reads as one at its end.
            static char nothing = '\0';
            return file.bytes.empty() ? ::fmemopen(&nothing, 0, "rb")
                                      : ::fmemopen(file.bytes.data(), file.bytes.size(), "rb");
        }
    }
    return nullptr;
}

void close_stream(FILE &file) {
    if (file.stream != nullptr) {
        std::fclose(file.stream);
        file.stream = nullptr;
    }
}

// The next character as the game sees it, or EOF at the end or on a failed read.
int next_character(FILE &file) {
    int c = std::getc(file.stream);
    if (c == '\r') {
        const int following = std::getc(file.stream);
        if (following == '\n') {
            return '\n';
        }
        if (following != EOF) {
            std::ungetc(following, file.stream);
        }
    }
    return c;
}

// Opens `name` for reading only when it is a plain file: a pipe would block the
// game before its first line, and a directory or a device has no lines to show.
// `missing` tells whether nothing of that name exists.
std::FILE *open_plain_file(const char *name, bool &missing) {
    const int descriptor = ::open(name, O_RDONLY | O_NONBLOCK);
    missing = descriptor < 0 && errno == ENOENT;
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    std::FILE *stream = ::fdopen(descriptor, "rb");
    if (stream == nullptr) {
        ::close(descriptor);
    }
    return stream;
}

// The current folder's file of that name; when there is none and the name is
// bare, the first of the search folders' that opens. A file in the current
// folder that cannot be read is not passed over for another.
std::FILE *open_for_reading(const char *name) {
    if (std::FILE *kept = open_in_memory(name)) {
        return kept;
    }
    bool missing = false;
    std::FILE *stream = open_plain_file(name, missing);
    if (stream != nullptr || !missing || std::strchr(name, '/') != nullptr || *name == '\0') {
        return stream;
    }
    for (const std::string &folder : search_folders()) {
        stream = open_plain_file((folder + '/' + name).c_str(), missing);
        if (stream != nullptr) {
            return stream;
        }
    }
    return nullptr;
}

} // namespace

void look_for_files_in(std::vector<std::string> folders) { search_folders() = std::move(folders); }

void keep_file_in_memory(std::string name, std::string bytes) {
    files_in_memory().push_back({std::move(name), std::move(bytes)});
}

void close_all_files() {
    for (FILE &file : open_files) {
        close_stream(file);
    }
    open_files.clear();
}

FILE *fopen(const char *name, const char *mode) {
    std::FILE *stream = std::strcmp(mode, "r") == 0 ? open_for_reading(name) : nullptr;
    if (tracing()) {
        trace_line("fopen").text(name).text(mode).word(stream != nullptr ? "ok" : "fail");
    }
    if (stream == nullptr) {
        return nullptr;
    }
    open_files.push_back(FILE{stream, false});
    return &open_files.back();
}

char *fgets(char *buffer, int size, FILE *file) {
    if (file == nullptr || size <= 0) {
        return nullptr;
    }
    int count = 0;
    while (count < size - 1) {
        const int c = next_character(*file);
        if (c == EOF) {
            // A failed read ends the file as its end does, so no loop waits on it.
            file->at_end = true;
            break;
        }
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    if (count == 0 && file->at_end) {
        return nullptr;
    }
    buffer[count] = '\0';
    return buffer;
}

int feof(FILE *file) { return file != nullptr && file->at_end ? 1 : 0; }

int fclose(FILE *file) {
    if (tracing()) {
        trace_line("fclose");
    }
    for (auto it = open_files.begin(); it != open_files.end(); ++it) {
        if (&*it == file) {
            close_stream(*it);
            open_files.erase(it);
            return 0;
        }
    }
    return -1;
}

} // namespace pc
