// OsFile on POSIX systems: open(2), read(2), write(2), close(2), flock(2).
#include "OsFile.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OsFile {

namespace {

constexpr mode_t OwnerOnly = S_IRUSR | S_IWUSR;

// Numbers that must not pass unchanged: 0 would read as success, the others
// would show a sentence of the table that says something else.
bool TakenByTable(int code)
{
    switch (code) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 100:
    case 101:
    case 106:
        return true;
    default:
        return false;
    }
}

int CloseFailing(int fd, int code)
{
    ::close(fd);
    return code;
}

// Only a plain file with no other name may be read or written: a FIFO or device
// would block or never end, a second name would carry our text into a user's file.
bool IsPlainFileWithOneName(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Our text is for its owner only, also in a file that someone made readable for
// others. A file system without permission bits (FAT, many network shares) refuses
// the change even for our own file; it has nothing to protect, so we go on there.
int MakeOwnerOnly(int fd, const struct stat& st)
{
    if ((st.st_mode & 07777) == OwnerOnly || ::fchmod(fd, OwnerOnly) == 0)
        return 0;
    const int e = errno;
    if (st.st_uid == ::geteuid() && (e == EPERM || e == EOPNOTSUPP || e == ENOTSUP))
        return 0;
    return FromErrno(e);
}

// Opens without waiting (O_NONBLOCK: a FIFO does not wait for its other end),
// refuses what is not a plain file with one name, and then gives back a handle
// for ordinary, waiting I/O.
int OpenChecked(const std::string& name, int flags, bool forWriting, Handle& h)
{
    if (name.empty())
        return 3;
    int fd;
    do
        fd = ::open(name.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, OwnerOnly);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FromErrno(errno);

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return CloseFailing(fd, FromErrno(errno));
    if (!IsPlainFileWithOneName(st))
        return CloseFailing(fd, 5);
    if (forWriting) {
        if (int code = MakeOwnerOnly(fd, st))
            return CloseFailing(fd, code);
        IgnoreFileSizeSignal(); // before the first write, not at each: writes are hot
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0)
        return CloseFailing(fd, FromErrno(errno));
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
    case ENXIO: // a FIFO without a reader, a socket, a device without its hardware
        return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 101;
    default:
        return TakenByTable(e) ? e + 1000 : e;
    }
}

int OpenRead(const std::string& name, Handle& h)
{
    return OpenChecked(name, O_RDONLY, false, h);
}

int CreateWrite(const std::string& name, Handle& h)
{
    // Emptied only now: the checks come first, so a file that is refused
    // keeps its content.
    Handle fd;
    if (int code = OpenChecked(name, O_WRONLY | O_CREAT, true, fd))
        return code;
    int r;
    do
        r = ::ftruncate(fd, 0);
    while (r != 0 && errno == EINTR);
    if (r != 0)
        return CloseFailing(fd, FromErrno(errno));
    h = fd;
    return 0;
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

int OpenFolder(const std::string& name, Handle& h)
{
    int fd;
    do
        fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FromErrno(errno);
    h = fd;
    return 0;
}

int TryLock(Handle h, LockResult& result)
{
    int r;
    do
        r = ::flock(h, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r == 0) {
        result = LockResult::Taken;
        return 0;
    }
    switch (errno) {
    case EWOULDBLOCK:
        result = LockResult::HeldElsewhere;
        return 0;
    case ENOLCK:
    case EOPNOTSUPP:
    case ENOSYS:
    case EINVAL:
    case EBADF: // a network file system that locks only files open for writing
        result = LockResult::NotSupported;
        return 0;
    default:
        return FromErrno(errno);
    }
}

void Unlock(Handle h)
{
    ::flock(h, LOCK_UN);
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

// ---- Files that the user names in a file dialog ----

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

bool IsRegularOrMissing(const std::string& name)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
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
    IgnoreFileSizeSignal();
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
