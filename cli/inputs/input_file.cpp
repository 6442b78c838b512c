#include "inputs/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "errors.h"

namespace quenlor {

namespace {

// Closes the descriptor on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a pipe (FIFO), which could block the command for ever";
    if (S_ISCHR(mode)) return "a character device (such as /dev/zero or a terminal), which may never end";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string reasonOf(int error) {
    if (error == ENOENT) return "it does not exist";
    if (error == EACCES) return "permission denied";
    if (error == ELOOP) return "too many symbolic links";
    if (error == ENOTDIR) return "a part of its path is not a directory";
    if (error == ENAMETOOLONG) return "its name is too long";
    return std::strerror(error);
}

// Opens and checks the file; the descriptor is left blocking for reading.
int openChecked(const std::string& path, const InputFileRole& role, std::size_t& size) {
    if (path.empty())
        throw InputFileError(std::string("the ") + role.what + " is named by an empty text; give its path");
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw InputFileError(std::string("cannot read the ") + role.what + " " + path + ": " + reasonOf(error));
    }
    Descriptor guard(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw InputFileError(std::string("cannot read the ") + role.what + " " + path + ": " + reasonOf(errno));
    if (!S_ISREG(st.st_mode))
        throw InputFileError(path + " is " + kindOf(st.st_mode) + "; the " + role.what +
                             " must be a regular file (copy the data into one)");
    size = static_cast<std::size_t>(st.st_size);
    if (size > role.limit)
        throw InputFileError(path + " holds " + sizeText(size) + "; a " + role.what + " may hold at most " +
                             sizeText(role.limit) + " (" + role.limitReason + "): is it the right file?");
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return ::dup(fd);
}

}  // namespace

std::string sizeText(std::size_t bytes) {
    char text[64];
    const double b = static_cast<double>(bytes);
    if (bytes < 1000)
        std::snprintf(text, sizeof text, "%zu bytes", bytes);
    else if (b < 1e6)
        std::snprintf(text, sizeof text, "%.3g kB", b / 1e3);
    else if (b < 1e9)
        std::snprintf(text, sizeof text, "%.3g MB", b / 1e6);
    else
        std::snprintf(text, sizeof text, "%.3g GB", b / 1e9);
    return text;
}

std::string readInputFile(const std::string& path, const InputFileRole& role) {
    std::size_t size = 0;
    const int fd = openChecked(path, role, size);
    if (fd < 0) throw CommandError(ErrorKind::system, std::string("cannot read ") + path + ": " + std::strerror(errno));
    Descriptor guard(fd);
    std::string text;
    text.resize(size);
    std::size_t have = 0;
    while (true) {
        if (have == text.size()) {
            // The file grew since fstat: read on, up to the limit.
            if (text.size() > role.limit)
                throw InputFileError(path + " grew past " + sizeText(role.limit) + " while it was read; a " +
                                     role.what + " may hold at most that (" + role.limitReason + ")");
            text.resize(text.size() + 65536);
        }
        const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw InputFileError(std::string("cannot read the ") + role.what + " " + path + ": " + reasonOf(errno));
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > role.limit)
        throw InputFileError(path + " grew past " + sizeText(role.limit) + " while it was read; a " + role.what +
                             " may hold at most that (" + role.limitReason + ")");
    text.resize(have);
    return text;
}

void requireInputFile(const std::string& path, const InputFileRole& role) {
    std::size_t size = 0;
    const int fd = openChecked(path, role, size);
    if (fd >= 0) ::close(fd);
}

}  // namespace quenlor
