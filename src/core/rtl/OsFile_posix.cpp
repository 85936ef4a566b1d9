// OsFile on POSIX systems: open(2), read(2), write(2), close(2), flock(2).
#include "OsFile.h"

#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

#include <climits>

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

// What an opening accepts besides a regular file, and what it does to the file.
struct Rules {
    bool followLink;        // a symbolic link at the name leads to the file
    bool otherNamesAllowed; // the file may have other names
    bool makeOwnerOnly;     // for our exchange texts
};
// An exchange file: a FIFO or device would block or never end, a second name or a
// link would carry our text into a user's file.
constexpr Rules ExchangeFile{false, false, false};
constexpr Rules ExchangeFileWritten{false, false, true};
// A file the user named: as the user's links lead; once resolved, the name is taken as it is.
constexpr Rules UserNamedFile{true, true, false};
constexpr Rules ResolvedUserNamedFile{false, true, false};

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
// refuses what the rules do not take, and then gives back a handle for ordinary,
// waiting I/O.
int OpenChecked(const std::string& name, int flags, Rules rules, Handle& h)
{
    if (name.empty())
        return 3;
    const int follow = rules.followLink ? 0 : O_NOFOLLOW;
    int fd;
    do
        fd = ::open(name.c_str(), flags | follow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, OwnerOnly);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FromErrno(errno);

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return CloseFailing(fd, FromErrno(errno));
    if (!S_ISREG(st.st_mode) || (!rules.otherNamesAllowed && st.st_nlink != 1))
        return CloseFailing(fd, 5);
    if (rules.makeOwnerOnly)
        if (int code = MakeOwnerOnly(fd, st))
            return CloseFailing(fd, code);
    if ((flags & O_ACCMODE) != O_RDONLY)
        IgnoreFileSizeSignal(); // before the first write, not at each: writes are hot
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0)
        return CloseFailing(fd, FromErrno(errno));
    h = fd;
    return 0;
}

// Empties a file opened for writing; a failure releases it.
int Emptied(int fd, Handle& h)
{
    int r;
    do
        r = ::ftruncate(fd, 0);
    while (r != 0 && errno == EINTR);
    if (r != 0)
        return CloseFailing(fd, FromErrno(errno));
    h = fd;
    return 0;
}

// The handler of the living Interception, if any.
Interception::Handler interceptor;

int Intercepted(Call call)
{
    return interceptor ? interceptor(call) : 0;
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
    return OpenChecked(name, O_RDONLY, ExchangeFile, h);
}

int CreateWrite(const std::string& name, Handle& h)
{
    // Emptied only now: the checks come first, so a file that is refused
    // keeps its content.
    Handle fd;
    if (int code = OpenChecked(name, O_WRONLY | O_CREAT, ExchangeFileWritten, fd))
        return code;
    return Emptied(fd, h);
}

int Read(Handle h, void* buf, std::size_t size, std::size_t& got)
{
    if (int code = Intercepted(Call::Read)) {
        got = 0;
        return code;
    }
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

int Size(Handle h, unsigned long long& size)
{
    struct stat st {};
    if (::fstat(h, &st) != 0)
        return FromErrno(errno);
    size = static_cast<unsigned long long>(st.st_size);
    return 0;
}

int Write(Handle h, const void* buf, std::size_t size)
{
    if (int code = Intercepted(Call::Write))
        return code;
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
    const int code = ::close(h) != 0 && errno != EINTR ? FromErrno(errno) : 0;
    if (int injected = Intercepted(Call::Close))
        return injected;
    return code;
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
    return OpenChecked(name, O_RDONLY, UserNamedFile, h);
}

namespace {

FileId IdOf(const struct stat& st)
{
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// The folder part of a name, with its slash ("" for a name in the current directory).
std::string FolderOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Sets the permissions of a file we have just created. A file system without
// permission bits refuses; it has nothing to protect.
int SetMode(int fd, mode_t mode)
{
    if (::fchmod(fd, mode) == 0 || errno == EPERM || errno == EOPNOTSUPP || errno == ENOTSUP)
        return 0;
    return FromErrno(errno);
}

} // namespace

int Identify(const std::string& name, FileId& id)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return FromErrno(errno);
    id = IdOf(st);
    return 0;
}

int Identify(Handle h, FileId& id)
{
    struct stat st {};
    if (::fstat(h, &st) != 0)
        return FromErrno(errno);
    id = IdOf(st);
    return 0;
}

int ReplacementTarget(const std::string& name, std::string& target)
{
    if (name.empty())
        return 3;
    std::string path = name;
    // As many links in a row as the system itself follows before it gives up.
    for (int links = 0; links <= 40; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path; // missing or no link: creating the file reports any failure
            return 0;
        }
        std::vector<char> buf(PATH_MAX);
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0)
            return FromErrno(errno);
        if (static_cast<std::size_t>(n) == buf.size())
            return 3;
        std::string leadsTo(buf.data(), static_cast<std::size_t>(n));
        path = leadsTo.front() == '/' ? leadsTo : FolderOf(path) + leadsTo;
    }
    return FromErrno(ELOOP);
}

int CheckReplaceable(const std::string& name)
{
    if (name.empty())
        return 3;
    const int fd = ::open(name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : FromErrno(errno);
    struct stat st {};
    const int code = ::fstat(fd, &st) != 0 ? FromErrno(errno) : S_ISREG(st.st_mode) ? 0 : 5;
    ::close(fd);
    return code;
}

int CreateTemporary(const std::string& beside, NewFileMode mode, std::string& tempName, Handle& h)
{
    if (int code = Intercepted(Call::CreateTemporary))
        return code;
    if (beside.empty())
        return 3;
    // The old file's permissions, if it passes them on; else the umask's say.
    struct stat old {};
    const bool passOn = mode == NewFileMode::AsUmaskGives && ::stat(beside.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t createAs = mode == NewFileMode::AsUmaskGives && !passOn ? 0666 : OwnerOnly;
    IgnoreFileSizeSignal();
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (int code = RandomBytes(random, sizeof random))
            return code;
        std::string name = FolderOf(beside) + ".vexaro-";
        for (unsigned char r : random)
            name += Letters[r % (sizeof Letters - 1)];
        int fd;
        do
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createAs);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return FromErrno(errno);
        }
        const mode_t wanted = passOn ? (old.st_mode & 0777) : mode == NewFileMode::OwnerOnly ? OwnerOnly : 0;
        if (wanted != 0)
            if (int code = SetMode(fd, wanted)) {
                ::unlink(name.c_str());
                return CloseFailing(fd, code);
            }
        tempName = std::move(name);
        h = fd;
        return 0;
    }
    return FromErrno(EEXIST);
}

int OpenInPlace(const std::string& name, Handle& h)
{
    Handle fd;
    if (int code = OpenChecked(name, O_WRONLY, ResolvedUserNamedFile, fd))
        return code;
    return Emptied(fd, h);
}

int Sync(Handle h)
{
    if (int code = Intercepted(Call::Sync))
        return code;
    int r;
    do
        r = ::fsync(h);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : FromErrno(errno);
}

int Rename(const std::string& from, const std::string& to)
{
    if (int code = Intercepted(Call::Rename))
        return code;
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

Interception::Interception(Handler handler)
{
    interceptor = std::move(handler);
}

Interception::~Interception()
{
    interceptor = nullptr;
}

} // namespace OsFile
