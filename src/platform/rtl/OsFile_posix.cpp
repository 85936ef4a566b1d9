// OsFile on POSIX systems: open(2), read(2), write(2), close(2).
#include "OsFile.h"

#include <cerrno>
#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OsFile {

namespace {

int FromErrno(int e)
{
    switch (e) {
    case ENOENT:
        return 2;
    case ENAMETOOLONG:
    case EINVAL:
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: // O_NOFOLLOW refused a symbolic link at the name
        return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 101;
    default:
        return e;
    }
}

// A write beyond the process's file-size limit (RLIMIT_FSIZE) raises SIGXFSZ,
// whose default action ends the process. Ignored, the write fails with EFBIG
// instead, which we report as "Disk full" like any other full medium.
// A handler that someone else installed is left alone.
void IgnoreFileSizeSignal()
{
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

int OpenName(const std::string& name, int flags, Handle& h)
{
    if (name.empty())
        return 3;
    int fd;
    do
        fd = ::open(name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FromErrno(errno);
    h = fd;
    return 0;
}

} // namespace

int OpenRead(const std::string& name, Handle& h)
{
    Handle fd;
    if (int code = OpenName(name, O_RDONLY, fd))
        return code;
    // Opening a folder for reading succeeds on POSIX; we want a file.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int code = FromErrno(errno);
        ::close(fd);
        return code;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return 5;
    }
    h = fd;
    return 0;
}

int CreateWrite(const std::string& name, Handle& h)
{
    return OpenName(name, O_WRONLY | O_CREAT | O_TRUNC, h);
}

int Read(Handle h, void* buf, std::size_t size, std::size_t& got)
{
    ssize_t n;
    do
        n = ::read(h, buf, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        got = 0;
        return FromErrno(errno);
    }
    got = static_cast<std::size_t>(n);
    return 0;
}

int Write(Handle h, const void* buf, std::size_t size)
{
    static std::once_flag signalIgnored;
    std::call_once(signalIgnored, IgnoreFileSizeSignal);

    ssize_t n;
    do
        n = ::write(h, buf, size);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return FromErrno(errno);
    if (static_cast<std::size_t>(n) != size)
        return 101;
    return 0;
}

int Close(Handle h)
{
    // On Linux the descriptor is released even when close reports EINTR; never retry.
    if (::close(h) != 0 && errno != EINTR)
        return FromErrno(errno);
    return 0;
}

std::string ErrorMessage(int code)
{
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

} // namespace OsFile

// ---- Files that the user names in a file dialog ----

#include <cstdlib>

#include <sys/random.h>

namespace OsFile {

int OpenUserRead(const std::string& name, Handle& h)
{
    if (name.empty())
        return 3;
    // O_NONBLOCK: opening a FIFO with no writer must not wait; it is refused below.
    int fd;
    do
        fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FromErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = FromErrno(errno);
        ::close(fd);
        return code;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return 5;
    }
    h = fd;
    return 0;
}

int ReplacementTarget(const std::string& name, std::string& target)
{
    if (name.empty())
        return 3;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = name; // missing or no link: the name itself (creating it reports any failure)
        return 0;
    }
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (!resolved)
        return FromErrno(errno);
    target = resolved;
    std::free(resolved);
    return 0;
}

int CreateTemporary(const std::string& beside, std::string& tempName, Handle& h)
{
    if (beside.empty())
        return 3;
    const std::size_t slash = beside.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "" : beside.substr(0, slash);
    std::string pattern = folder + "/.vexaro-XXXXXX";
    int fd;
    do
        fd = ::mkostemp(pattern.data(), O_CLOEXEC); // exclusive, mode 0600
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FromErrno(errno);
    tempName = pattern;
    h = fd;
    return 0;
}

int Sync(Handle h)
{
    int r;
    do
        r = ::fsync(h);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : FromErrno(errno);
}

int Rename(const std::string& from, const std::string& to)
{
    if (to.empty())
        return 3;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : FromErrno(errno);
}

int Remove(const std::string& name)
{
    return ::unlink(name.c_str()) == 0 ? 0 : FromErrno(errno);
}

int RandomBytes(void* buf, std::size_t size)
{
    auto* p = static_cast<unsigned char*>(buf);
    while (size > 0) {
        // A large request may come back short (at most 32 MiB, or less when a
        // signal arrives); go on with the rest.
        const ssize_t n = ::getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FromErrno(errno);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace OsFile
