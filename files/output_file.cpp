// The temporary file is made by mkstemp in the destination's own folder, so
// the rename stays on one file system and is atomic; fsync before the rename
// so that a crash cannot leave a renamed but empty file.
#include "output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

constexpr std::time_t SWEEP_AGE_SECONDS = 60;

// Reads errno as it stands, so it has to be called before any clean-up call that could change it.
std::string reason() { return std::strerror(errno); }

} // namespace

// After a commit there is no stream and no temporary name left, so this does nothing; on any other
// way out it drops the unfinished output.
output_file::~output_file() { abandon(); }

bool output_file::open(const std::string &path, std::string &error, mode_t mode, existing at_path) {
    // Must come before the members are overwritten: an output still open from an earlier call is
    // closed and its temporary file removed while its name is known.
    abandon();
    path_ = path;
    destination_ = path;
    at_path_ = at_path;
    if (path == "-") {
        stream_ = stdout;
        return true;
    }
    struct stat about {};
    // lstat does not follow links, so even a dangling link counts as taken. A file that appears
    // after this check is caught by the link call in commit.
    if (at_path == existing::keep && ::lstat(path.c_str(), &about) == 0) {
        errno = EEXIST;
        error = path + ": " + reason();
        return false;
    }
    // stat follows links, so a link to a device is also written straight through. A path that does
    // not exist fails here and goes on to the temporary file.
    if (::stat(path.c_str(), &about) == 0 && !S_ISREG(about.st_mode)) {
        if (S_ISDIR(about.st_mode)) {
            error = path + ": is a folder";
            return false;
        }
        // temporary_ stays empty on this path, which is how commit knows there is nothing to sync
        // or rename.
        stream_ = std::fopen(path.c_str(), "wb");
        if (stream_ == nullptr) {
            error = path + ": " + reason();
            return false;
        }
        return true;
    }
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char target[PATH_MAX];
        if (::realpath(path.c_str(), target) == nullptr) {
            error = path + ": a link to nowhere: " + reason();
            return false;
        }
        destination_ = target;
    }
    // mkstemp replaces the six X's in place, so afterwards temporary_ holds the real name, such as
    // out.txt.tmp- and six characters for out.txt.
    temporary_ = destination_ + TEMPORARY_SUFFIX + "XXXXXX";
    const int fd = ::mkstemp(temporary_.data());
    if (fd < 0) {
        error = path + ": cannot write in its folder: " + reason();
        temporary_.clear();
        return false;
    }
    // mkstemp makes the file private; the file gets the mode asked for, as
    // open(2) would have given it under the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // fchmod ignores the umask, so it is taken off by hand: 0666 under a umask of 027 gives 0640.
    stream_ = ::fchmod(fd, mode & ~mask) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (stream_ == nullptr) {
        error = path + ": " + reason();
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    return true;
}

bool output_file::commit(std::string &error) {
    // With no stream open there is nothing to do, so a second commit changes nothing.
    if (stream_ == nullptr) {
        return true;
    }
    // ferror also catches a write that failed earlier, which a later successful flush would not
    // report.
    bool ok = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    if (stream_ == stdout) {
        stream_ = nullptr;
    } else {
        ok = ok && (temporary_.empty() || ::fsync(::fileno(stream_)) == 0);
        // fclose stands first so that the stream is closed even when ok is already false.
        ok = std::fclose(stream_) == 0 && ok;
        stream_ = nullptr;
    }
    if (ok && !temporary_.empty()) {
        if (at_path_ == existing::keep) {
            // A hard link never replaces what is there; then the temporary name goes.
            ok = ::link(temporary_.c_str(), destination_.c_str()) == 0;
            // unlink may change errno, and the report below needs the reason link failed.
            const int link_error = errno;
            ::unlink(temporary_.c_str());
            errno = link_error;
        } else {
            ok = ::rename(temporary_.c_str(), destination_.c_str()) == 0;
        }
    }
    if (!ok) {
        // Building the message and the unlink can both change errno, so it is saved here and
        // restored for the caller.
        const int failure = errno;
        error = path_ + ": " + std::strerror(failure);
        if (!temporary_.empty()) {
            ::unlink(temporary_.c_str());
        }
        errno = failure;
    }
    // Cleared so that a later abandon, from the destructor or the next open, does not unlink that
    // name again.
    temporary_.clear();
    return ok;
}

void output_file::abandon() {
    if (stream_ != nullptr && stream_ != stdout) {
        std::fclose(stream_);
    }
    stream_ = nullptr;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool write_atomically(const std::string &path, const std::string &bytes, std::string &error,
                      mode_t mode) {
    // A return before the commit leaves the clean-up to the destructor.
    output_file file;
    if (!file.open(path, error, mode)) {
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) {
        error = path + ": " + reason();
        return false;
    }
    return file.commit(error);
}

void sweep_temporaries(const std::string &folder, const std::string &prefix) {
    DIR *listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    const std::size_t suffix = std::strlen(TEMPORARY_SUFFIX);
    while (const dirent *entry = ::readdir(listing)) {
        // The length test comes first so that the subtraction below cannot wrap. For prefix
        // "score", "score.dat.tmp-Ab12Cd" has 20 characters, at least 5 + 5 + 6, and the suffix is
        // looked for at 20 - 6 - 5 = 9.
        const std::string name = entry->d_name;
        // PREFIX...TEMPORARY_SUFFIX and mkstemp's six characters.
        if (name.size() < prefix.size() + suffix + 6 ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 6 - suffix, suffix, TEMPORARY_SUFFIX) != 0) {
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat about {};
        // lstat keeps links out, and files of other users are left alone. A modification time in
        // the future gives a negative age, so that file stays.
        if (::lstat(path.c_str(), &about) == 0 && S_ISREG(about.st_mode) &&
            about.st_uid == ::geteuid() && now - about.st_mtime > SWEEP_AGE_SECONDS) {
            ::unlink(path.c_str());
        }
    }
    ::closedir(listing);
}

} // namespace files
