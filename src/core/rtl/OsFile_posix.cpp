// OsFile on POSIX systems: open(2), read(2), write(2), close(2), flock(2), and
// the access control lists of libacl.
#include "OsFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>
#include <vector>

#include <climits>

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
        return 101;
    case EFBIG:
        return FileTooLarge;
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
    const char* p = static_cast<const char*>(buf);
    while (size > 0) {
        ssize_t n;
        do
            n = ::write(h, p, size);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return FromErrno(errno);
        if (n == 0)
            return 101;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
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

namespace {

// Creates a file that did not exist, named prefix, eight random letters and
// suffix, with the permissions createAs (less the umask's).
int CreateFresh(const std::string& prefix, const std::string& suffix, mode_t createAs, std::string& created, Handle& h)
{
    IgnoreFileSizeSignal();
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (int code = RandomBytes(random, sizeof random))
            return code;
        std::string name = prefix;
        for (unsigned char r : random)
            name += Letters[r % (sizeof Letters - 1)];
        name += suffix;
        int fd;
        do
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createAs);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return FromErrno(errno);
        }
        created = std::move(name);
        h = fd;
        return 0;
    }
    return FromErrno(EEXIST);
}

} // namespace

int CreateTemporary(const std::string& beside, NewFileMode mode, std::string& tempName, Handle& h)
{
    if (int code = Intercepted(Call::CreateTemporary))
        return code;
    if (beside.empty())
        return 3;
    // A file that replaces another is its owner's only until it has taken over
    // the other's attributes; a new one gets what the umask leaves.
    struct stat old {};
    const bool replaces = ::stat(beside.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const bool asUmaskGives = mode == NewFileMode::AsUmaskGives && !replaces;
    std::string name;
    Handle fd;
    if (int code = CreateFresh(FolderOf(beside) + ".vexaro-", {}, asUmaskGives ? 0666 : OwnerOnly, name, fd))
        return code;
    if (!asUmaskGives)
        if (int code = SetMode(fd, OwnerOnly)) {
            ::unlink(name.c_str());
            return CloseFailing(fd, code);
        }
    tempName = std::move(name);
    h = fd;
    return 0;
}

int Look(const std::string& name, FileFacts& facts)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        facts = {};
        return errno == ENOENT ? 0 : FromErrno(errno);
    }
    facts.exists = true;
    facts.links = static_cast<unsigned long long>(st.st_nlink);
    facts.size = static_cast<unsigned long long>(st.st_size);
    facts.allocated = static_cast<unsigned long long>(st.st_blocks) * 512u;
    return 0;
}

namespace {

// The access control list of the file at oldName onto newFile, or the plain one
// of its permissions where it has none beyond them (a new file may have taken one
// over from its folder). Nothing to do where the file system has none.
int TakeOverAcl(int newFile, const std::string& oldName, mode_t oldMode)
{
    const int extended = ::acl_extended_file(oldName.c_str());
    if (extended < 0)
        return errno == ENOTSUP || errno == EOPNOTSUPP ? 0 : FromErrno(errno);
    if (extended == 0 && ::acl_extended_fd(newFile) != 1)
        return 0;
    acl_t acl = extended ? ::acl_get_file(oldName.c_str(), ACL_TYPE_ACCESS) : ::acl_from_mode(oldMode);
    if (!acl)
        return FromErrno(errno);
    const int r = ::acl_set_fd(newFile, acl);
    const int e = errno;
    ::acl_free(acl);
    return r == 0 ? 0 : FromErrno(e);
}

} // namespace

int TakeOverAttributes(Handle newFile, const std::string& oldName)
{
    struct stat old {};
    struct stat now {};
    if (::stat(oldName.c_str(), &old) != 0 || ::fstat(newFile, &now) != 0)
        return FromErrno(errno);
    // Owner and group first: a change of them clears the set-user and set-group bits.
    if (old.st_uid != now.st_uid || old.st_gid != now.st_gid)
        if (::fchown(newFile, old.st_uid == now.st_uid ? static_cast<uid_t>(-1) : old.st_uid,
                     old.st_gid == now.st_gid ? static_cast<gid_t>(-1) : old.st_gid) != 0)
            return FromErrno(errno);
    if (::fchmod(newFile, old.st_mode & 07777) != 0)
        return FromErrno(errno);
    return TakeOverAcl(newFile, oldName, old.st_mode);
}

int OpenInPlace(const std::string& name, Handle& h)
{
    return OpenChecked(name, O_RDWR, ResolvedUserNamedFile, h);
}

int Rewind(Handle h)
{
    return ::lseek(h, 0, SEEK_SET) == 0 ? 0 : FromErrno(errno);
}

int Truncate(Handle h, unsigned long long size)
{
    if (int code = Intercepted(Call::Truncate))
        return code;
    int r;
    do
        r = ::ftruncate(h, static_cast<off_t>(size));
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : FromErrno(errno);
}

int Room(Handle h, unsigned long long size, unsigned long long freed)
{
    if (int code = Intercepted(Call::Room))
        return code;
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        return FileTooLarge;
    struct statvfs medium {};
    if (::fstatvfs(h, &medium) != 0 || medium.f_frsize == 0)
        return 0;
    // Root may use the blocks a file system keeps back for it.
    const unsigned long long unit = medium.f_frsize;
    const unsigned long long free = (::geteuid() == 0 ? medium.f_bfree : medium.f_bavail) * unit;
    const unsigned long long needed = (size + unit - 1) / unit * unit;
    return needed > free + freed ? 101 : 0;
}

int CreateInTemporaryFolder(const std::string& name, std::string& tempName, Handle& h)
{
    const char* tmpdir = std::getenv("TMPDIR");
    std::string folder = tmpdir && *tmpdir == '/' ? tmpdir : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    // "brief.kla" becomes "brief-alt-XXXXXXXX.kla": the file dialogs still list it.
    std::string base = name.substr(name.rfind('/') + 1);
    const std::size_t dot = base.rfind('.');
    std::string suffix;
    if (dot != std::string::npos && dot > 0) {
        suffix = base.substr(dot);
        base.erase(dot);
    }
    Handle fd;
    std::string created;
    if (int code = CreateFresh(folder + base + "-alt-", suffix, OwnerOnly, created, fd))
        return code;
    tempName = std::move(created);
    h = fd;
    return 0;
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
