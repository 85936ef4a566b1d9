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
