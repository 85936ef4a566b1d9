// OsFile on Windows: CreateFileW, ReadFile, WriteFile, ReplaceFileW, a named
// mutex for the exchange lock. Names come in as UTF-8 and go to Windows as UTF-16.
//
// A Handle holds a Windows HANDLE: Windows keeps handles within 32 bits (a handle
// may be truncated to 32 bits and sign-extended back), so the int of OsFile.h
// carries it, and INVALID_HANDLE_VALUE is -1.
//
// Windows has no FIFOs at file names and no file-size limit; its twins of the
// POSIX checks: a device name (NUL, CON, COM1, \\.\pipe\...) is refused before
// anything is opened, and an opened file must be a file on a disk. A file we
// write is opened so that others may read it but not write it.
#include "OsFile.h"
#include "OsFile_win32.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <aclapi.h>
#include <bcrypt.h>

#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace OsFile {

namespace {

HANDLE Native(Handle h)
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(h));
}

Handle Ours(HANDLE h)
{
    return static_cast<Handle>(reinterpret_cast<std::intptr_t>(h));
}

// Numbers that must not pass unchanged: 0 would read as success, the others
// would show a sentence of the table that says something else.
bool TakenByTable(unsigned long code)
{
    switch (code) {
    case 0:
    case 100:
    case 101:
    case 106:
        return true;
    default:
        return false;
    }
}

int LastError()
{
    return FromWindowsError(::GetLastError());
}

int CloseFailing(HANDLE h, int code)
{
    ::CloseHandle(h);
    return code;
}

// The UTF-16 form of a UTF-8 name; false for a name that is no valid UTF-8 or
// holds a NUL.
bool Wide(const std::string& name, std::wstring& wide)
{
    if (name.empty() || name.size() > INT_MAX || name.find('\0') != std::string::npos)
        return false;
    const int size = static_cast<int>(name.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    if (n <= 0)
        return false;
    wide.assign(static_cast<std::size_t>(n), L'\0');
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(), n) == n;
}

std::string Utf8(const std::wstring& wide)
{
    if (wide.empty() || wide.size() > INT_MAX)
        return {};
    const int size = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, s.data(), n, nullptr, nullptr);
    return s;
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The full path Windows makes of a name.
std::wstring FullPath(const std::wstring& name)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0)
            return name;
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n);
    }
}

// A name that Windows takes for a device: NUL, CON, COM1 and their kin in any
// folder and with any extension, and whatever lies in the device namespace
// (\\.\pipe\..., \\.\C:). Opening one may wait, or talk to hardware.
bool IsDevice(const std::wstring& name)
{
    const std::wstring full = FullPath(name);
    if (full.size() < 4 || !IsSeparator(full[0]) || !IsSeparator(full[1]) || !IsSeparator(full[3]))
        return false;
    if (full[2] == L'.')
        return true;
    if (full[2] != L'?')
        return false;
    // \\?\C:\... and \\?\UNC\server\share\... name files.
    const std::wstring rest = full.substr(4);
    const bool drive = rest.size() >= 3 && rest[1] == L':' && IsSeparator(rest[2]);
    const bool unc = rest.size() >= 4 && _wcsnicmp(rest.c_str(), L"UNC", 3) == 0 && IsSeparator(rest[3]);
    return !drive && !unc;
}

// No part of a name is longer than Windows allows.
bool PartsFit(const std::wstring& name)
{
    std::size_t part = 0;
    for (const wchar_t c : name) {
        part = IsSeparator(c) ? 0 : part + 1;
        if (part > 255)
            return false;
    }
    return true;
}

// The folder part of a name, with its separator ("" for a name in the current directory).
std::wstring FolderOf(const std::wstring& name)
{
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        return name.substr(0, slash + 1);
    if (name.size() >= 2 && name[1] == L':')
        return name.substr(0, 2); // "C:name"
    return {};
}

// Windows says "path not found" both for a missing folder and for a path through
// a plain file; POSIX tells them apart, and so do we: 2 or 3.
int PathNotFound(const std::wstring& name)
{
    std::wstring folder = FolderOf(name);
    while (!folder.empty()) {
        while (folder.size() > 1 && IsSeparator(folder.back()))
            folder.pop_back();
        const DWORD attributes = ::GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return attributes & FILE_ATTRIBUTE_DIRECTORY ? 2 : 3;
        const std::wstring up = FolderOf(folder);
        if (up.size() >= folder.size())
            break;
        folder = up;
    }
    return 2;
}

// The code for a failure of a call on a name.
int NameError(const std::wstring& name, DWORD e)
{
    return e == ERROR_PATH_NOT_FOUND ? PathNotFound(name) : FromWindowsError(e);
}

// Checks a name before anything is opened: 3 for a name Windows cannot take, 5
// for a device.
int CheckName(const std::string& name, std::wstring& wide)
{
    if (!Wide(name, wide) || !PartsFit(wide))
        return 3;
    return IsDevice(wide) ? 5 : 0;
}

// The user of this process, as a SID in the buffer.
bool ProcessUser(std::vector<unsigned char>& buffer, PSID& user)
{
    HANDLE token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.assign(size, 0);
    const bool ok = size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    ::CloseHandle(token);
    if (!ok)
        return false;
    user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    return true;
}

// Gives an open file an access list of its own, inherited from nowhere, that
// lets its user in and nobody else: the twin of mode 0600. A file system
// without access lists (FAT) has nothing to protect; we go on there.
int MakeOwnerOnly(HANDLE h)
{
    std::vector<unsigned char> buffer;
    PSID user = nullptr;
    if (!ProcessUser(buffer, user))
        return LastError();
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(user);
    std::vector<unsigned char> aclBuffer(aclSize, 0);
    auto* acl = reinterpret_cast<ACL*>(aclBuffer.data());
    if (!::InitializeAcl(acl, aclSize, ACL_REVISION) || !::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user))
        return LastError();
    const DWORD e = ::SetSecurityInfo(h, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                      nullptr, nullptr, acl, nullptr);
    if (e == ERROR_SUCCESS || e == ERROR_NOT_SUPPORTED || e == ERROR_INVALID_FUNCTION)
        return 0;
    return FromWindowsError(e);
}

// A symbolic link or a junction: a reparse point that names another file. Cloud
// files (OneDrive) and other reparse points that hold their own data are files.
bool IsLinkTag(DWORD attributes, DWORD tag)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag);
}

// Whether an open file (opened without following links) is a link.
bool IsLink(HANDLE h, DWORD attributes)
{
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag))
        return true; // no tag to tell: taken for a link
    return IsLinkTag(tag.FileAttributes, tag.ReparseTag);
}

// Whether a link lies at the name itself.
bool IsLinkAt(const std::wstring& name)
{
    if (name.find_first_of(L"*?") != std::wstring::npos)
        return false; // no valid name: opening it fails
    WIN32_FIND_DATAW data{};
    const HANDLE found = ::FindFirstFileW(name.c_str(), &data);
    if (found == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(found);
    return IsLinkTag(data.dwFileAttributes, data.dwReserved0);
}

// Opens the file at a name (a link followed; a folder too) only to ask about it:
// it keeps nobody out.
HANDLE OpenForAttributes(const std::wstring& wide)
{
    return ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// What an opening accepts besides a plain file with one name, and what it does to it.
struct Rules {
    bool followLink;        // a symbolic link (any reparse point) at the name leads to the file
    bool otherNamesAllowed; // the file may have other names (hard links)
    bool makeOwnerOnly;     // for our exchange texts
};
constexpr Rules ExchangeFile{false, false, false};
constexpr Rules ExchangeFileWritten{false, false, true};
constexpr Rules UserNamedFile{true, true, false};
constexpr Rules ResolvedUserNamedFile{false, true, false};

// Others may read what we read or write; a file we write nobody else may write
// meanwhile. An exchange file that we read may be written by another program
// (the folder's lock keeps other Vexaro windows out), as on POSIX.
constexpr DWORD ShareWhileReading = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD ShareWhileWriting = FILE_SHARE_READ;

// Opens, refuses what the rules do not take, and gives back the handle.
int OpenChecked(const std::string& name, DWORD access, DWORD share, DWORD disposition, Rules rules, Handle& h)
{
    std::wstring wide;
    if (int code = CheckName(name, wide))
        return code;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (rules.followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    if (rules.makeOwnerOnly)
        access |= READ_CONTROL | WRITE_DAC;
    const HANDLE file = ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return NameError(wide, ::GetLastError());

    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return CloseFailing(file, 5);
    if (!::GetFileInformationByHandle(file, &info))
        return CloseFailing(file, LastError());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (!rules.followLink && IsLink(file, info.dwFileAttributes)))
        return CloseFailing(file, 5);
    if (!rules.otherNamesAllowed && info.nNumberOfLinks != 1)
        return CloseFailing(file, 5);
    if (rules.makeOwnerOnly)
        if (int code = MakeOwnerOnly(file))
            return CloseFailing(file, code);
    h = Ours(file);
    return 0;
}

// Empties a file opened for writing; a failure releases it.
int Emptied(Handle opened, Handle& h)
{
    const HANDLE file = Native(opened);
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(file, zero, nullptr, FILE_BEGIN) || !::SetEndOfFile(file))
        return CloseFailing(file, LastError());
    h = opened;
    return 0;
}

// The handler of the living Interception, if any.
Interception::Handler interceptor;

int Intercepted(Call call)
{
    return interceptor ? interceptor(call) : 0;
}

} // namespace

// Windows has no signal for a file-size limit, and no such limit.
void IgnoreFileSizeSignal()
{
}

int FromWindowsError(unsigned long e)
{
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: // a missing folder; a path through a file is told apart where a name is known
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return 2;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: // a folder's name that is none
        return 3;
    case ERROR_TOO_MANY_OPEN_FILES:
        return 4;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: // another program holds the file
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME: // links in a circle
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        return 5;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
        return 101;
    case ERROR_FILE_TOO_LARGE:
        return FileTooLarge;
    default:
        return TakenByTable(e) ? static_cast<int>(e) + 1000 : static_cast<int>(e);
    }
}

// The C run-time's errno numbers, as on POSIX (where Windows' run-time has them).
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
#ifdef ELOOP
    case ELOOP:
#endif
    case ENXIO:
        return 5;
    case ENOSPC:
        return 101;
    case EFBIG:
        return FileTooLarge;
    default:
        switch (e) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 5:
        case 100:
        case 101:
        case 106:
            return e + 1000;
        default:
            return e;
        }
    }
}

int OpenRead(const std::string& name, Handle& h)
{
    return OpenChecked(name, GENERIC_READ, ShareWhileReading, OPEN_EXISTING, ExchangeFile, h);
}

int CreateWrite(const std::string& name, Handle& h)
{
    // Emptied only now: the checks come first, so a file that is refused
    // keeps its content.
    Handle opened = -1;
    if (int code = OpenChecked(name, GENERIC_WRITE, ShareWhileWriting, OPEN_ALWAYS, ExchangeFileWritten, opened))
        return code;
    return Emptied(opened, h);
}

int Read(Handle h, void* buf, std::size_t size, std::size_t& got)
{
    got = 0;
    if (int code = Intercepted(Call::Read))
        return code;
    // One call reads at most 1 GiB; "up to size" allows that.
    const DWORD ask = static_cast<DWORD>(size < (DWORD{1} << 30) ? size : DWORD{1} << 30);
    DWORD n = 0;
    if (!::ReadFile(Native(h), buf, ask, &n, nullptr))
        return LastError();
    got = n;
    return 0;
}

int Size(Handle h, unsigned long long& size)
{
    LARGE_INTEGER s{};
    if (!::GetFileSizeEx(Native(h), &s))
        return LastError();
    size = static_cast<unsigned long long>(s.QuadPart);
    return 0;
}

int Write(Handle h, const void* buf, std::size_t size)
{
    if (int code = Intercepted(Call::Write))
        return code;
    const auto* p = static_cast<const char*>(buf);
    while (size > 0) {
        const DWORD ask = static_cast<DWORD>(size < (DWORD{1} << 30) ? size : DWORD{1} << 30);
        DWORD n = 0;
        if (!::WriteFile(Native(h), p, ask, &n, nullptr))
            return LastError();
        if (n == 0)
            return 101;
        p += n;
        size -= n;
    }
    return 0;
}

int Close(Handle h)
{
    const int code = ::CloseHandle(Native(h)) ? 0 : LastError();
    if (int injected = Intercepted(Call::Close))
        return injected;
    return code;
}

// The lock of a folder is a named mutex of this session, named after the
// folder's identity (volume and file index), whatever name reaches the folder.
// Windows locks no folders, and the folder's handle is no help: every process
// whose current directory it is holds one.
int OpenFolder(const std::string& name, Handle& h)
{
    std::wstring wide;
    if (!Wide(name, wide))
        return 3;
    const HANDLE folder = OpenForAttributes(wide);
    if (folder == INVALID_HANDLE_VALUE)
        return NameError(wide, ::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder, &info))
        return CloseFailing(folder, LastError());
    ::CloseHandle(folder);
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 3;
    wchar_t mutexName[80];
    swprintf(mutexName, sizeof mutexName / sizeof *mutexName, L"Local\\Vexaro-Austausch-%08lx-%08lx%08lx",
             info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexName);
    if (!mutex)
        return LastError();
    h = Ours(mutex);
    return 0;
}

// A mutex is held by a thread: the lock is taken and let go on the same thread,
// as TAustauschSperre does. One left behind by a process that ended is ours.
int TryLock(Handle h, LockResult& result)
{
    switch (::WaitForSingleObject(Native(h), 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
        result = LockResult::Taken;
        return 0;
    case WAIT_TIMEOUT:
        result = LockResult::HeldElsewhere;
        return 0;
    default:
        return LastError();
    }
}

void Unlock(Handle h)
{
    ::ReleaseMutex(Native(h));
}

// ---- Files that the user names in a file dialog ----

int OpenUserRead(const std::string& name, Handle& h)
{
    // While we read, nobody writes: the text comes whole, as it was.
    return OpenChecked(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, UserNamedFile, h);
}

namespace {

int IdOf(HANDLE h, FileId& id)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info))
        return LastError();
    id = {info.dwVolumeSerialNumber, (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return 0;
}

// The name of a file on its volume as Windows has it, without the \\?\ before it
// where a plain name says the same.
std::wstring FinalName(HANDLE h)
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
        if (n == 0)
            return {};
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        name.resize(n);
    }
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return L"\\" + name.substr(7);
    if (name.rfind(L"\\\\?\\", 0) == 0 && name.size() >= 6 && name[5] == L':')
        return name.substr(4);
    return name;
}

// The attributes at a name itself (a link not followed), or INVALID_FILE_ATTRIBUTES.
DWORD AttributesAt(const std::wstring& wide)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ? data.dwFileAttributes
                                                                               : INVALID_FILE_ATTRIBUTES;
}

} // namespace

int Identify(const std::string& name, FileId& id)
{
    std::wstring wide;
    if (int code = CheckName(name, wide))
        return code;
    const HANDLE file = OpenForAttributes(wide);
    if (file == INVALID_HANDLE_VALUE)
        return NameError(wide, ::GetLastError());
    const int code = IdOf(file, id);
    ::CloseHandle(file);
    return code;
}

int Identify(Handle h, FileId& id)
{
    return IdOf(Native(h), id);
}

// A link at the name leads to the file it names (found by opening it). A link
// that leads to no file is not followed: CheckReplaceable refuses it.
int ReplacementTarget(const std::string& name, std::string& target)
{
    std::wstring wide;
    if (int code = CheckName(name, wide))
        return code;
    if (!IsLinkAt(wide)) {
        target = name;
        return 0;
    }
    const HANDLE file = OpenForAttributes(wide);
    if (file == INVALID_HANDLE_VALUE) {
        target = name;
        return 0;
    }
    const std::wstring final = FinalName(file);
    ::CloseHandle(file);
    target = final.empty() ? name : Utf8(final);
    return 0;
}

int CheckReplaceable(const std::string& name)
{
    std::wstring wide;
    if (int code = CheckName(name, wide))
        return code;
    const DWORD attributes = AttributesAt(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = ::GetLastError();
        if (e == ERROR_FILE_NOT_FOUND)
            return 0;
        if (e == ERROR_PATH_NOT_FOUND) {
            const int code = PathNotFound(wide);
            return code == 2 ? 0 : code; // a missing folder: creating the file reports it
        }
        return FromWindowsError(e);
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return 5;
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkAt(wide) ? 5 : 0;
}

namespace {

// Creates a new file named prefix, eight random letters and digits, and suffix,
// shared for reading only; made its user's alone where asked.
int CreateFresh(const std::wstring& prefix, const std::wstring& suffix, DWORD access, bool ownerOnly,
                std::string& created, Handle& h)
{
    static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    if (ownerOnly)
        access |= READ_CONTROL | WRITE_DAC;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (int code = RandomBytes(random, sizeof random))
            return code;
        std::wstring name = prefix;
        for (unsigned char r : random)
            name += Letters[r % (sizeof Letters / sizeof *Letters - 1)];
        name += suffix;
        const HANDLE file = ::CreateFileW(name.c_str(), access, ShareWhileWriting, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD e = ::GetLastError();
            if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS)
                continue;
            return NameError(name, e);
        }
        if (ownerOnly)
            if (int code = MakeOwnerOnly(file)) {
                ::CloseHandle(file);
                ::DeleteFileW(name.c_str());
                return code;
            }
        created = Utf8(name);
        h = Ours(file);
        return 0;
    }
    return FromWindowsError(ERROR_FILE_EXISTS);
}

} // namespace

int CreateTemporary(const std::string& beside, NewFileMode mode, std::string& tempName, Handle& h)
{
    if (int code = Intercepted(Call::CreateTemporary))
        return code;
    std::wstring wide;
    if (int code = CheckName(beside, wide))
        return code;
    // The new file gets the access list the folder hands down (the twin of the
    // umask); replacing keeps the old file's own (ReplaceFileW). A pad is its
    // user's alone.
    return CreateFresh(FolderOf(wide) + L".vexaro-", {}, GENERIC_WRITE | DELETE, mode == NewFileMode::OwnerOnly,
                       tempName, h);
}

int Look(const std::string& name, FileFacts& facts)
{
    facts = {};
    std::wstring wide;
    if (int code = CheckName(name, wide))
        return code;
    const HANDLE file = OpenForAttributes(wide);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? 0 : NameError(wide, e);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_STANDARD_INFO standard{};
    const bool known = ::GetFileInformationByHandle(file, &info);
    const int code = known ? 0 : LastError();
    if (known) {
        facts.exists = true;
        facts.links = info.nNumberOfLinks;
        facts.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        facts.allocated = ::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)
                              ? static_cast<unsigned long long>(standard.AllocationSize.QuadPart)
                              : facts.size;
    }
    ::CloseHandle(file);
    return code;
}

// ReplaceFileW keeps the old file's attributes and access list, but the file
// then belongs to whoever saved it: a file of another owner is written in place.
int TakeOverAttributes(Handle, const std::string& oldName)
{
    std::wstring wide;
    if (int code = CheckName(oldName, wide))
        return code;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD e = ::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                            nullptr, nullptr, &descriptor);
    if (e == ERROR_NOT_SUPPORTED || e == ERROR_INVALID_FUNCTION)
        return 0; // no owners on this file system (FAT)
    if (e != ERROR_SUCCESS)
        return FromWindowsError(e);
    std::vector<unsigned char> buffer;
    PSID user = nullptr;
    const bool same = owner && ProcessUser(buffer, user) && ::EqualSid(owner, user);
    ::LocalFree(descriptor);
    return same ? 0 : 5;
}

int OpenInPlace(const std::string& name, Handle& h)
{
    return OpenChecked(name, GENERIC_READ | GENERIC_WRITE, ShareWhileWriting, OPEN_EXISTING, ResolvedUserNamedFile, h);
}

int Rewind(Handle h)
{
    LARGE_INTEGER zero{};
    return ::SetFilePointerEx(Native(h), zero, nullptr, FILE_BEGIN) ? 0 : LastError();
}

// The position stays where it was, as after ftruncate.
int Truncate(Handle h, unsigned long long size)
{
    if (int code = Intercepted(Call::Truncate))
        return code;
    const HANDLE file = Native(h);
    LARGE_INTEGER zero{}, here{}, end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(file, zero, &here, FILE_CURRENT) || !::SetFilePointerEx(file, end, nullptr, FILE_BEGIN))
        return LastError();
    const int code = ::SetEndOfFile(file) ? 0 : LastError();
    if (!::SetFilePointerEx(file, here, nullptr, FILE_BEGIN) && code == 0)
        return LastError();
    return code;
}

// Windows has no file-size limit of its own; the free space is that of the
// file's volume as its user may use it (quotas included).
int Room(Handle h, unsigned long long size, unsigned long long freed)
{
    if (int code = Intercepted(Call::Room))
        return code;
    const std::wstring name = FinalName(Native(h));
    if (name.empty())
        return 0;
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(FolderOf(name).c_str(), &available, nullptr, nullptr))
        return 0;
    return size > available.QuadPart + freed ? 101 : 0;
}

// "brief.kla" becomes "brief-alt-XXXXXXXX.kla" in the user's temporary folder:
// the file dialogs still list it. Its user's alone.
int CreateInTemporaryFolder(const std::string& name, std::string& tempName, Handle& h)
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD n = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (n == 0 || n > folder.size())
        return LastError();
    folder.resize(n);
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += L'\\';
    std::wstring base;
    if (!Wide(name, base))
        return 3;
    const std::size_t slash = base.find_last_of(L"/\\:");
    if (slash != std::wstring::npos)
        base.erase(0, slash + 1);
    std::wstring suffix;
    const std::size_t dot = base.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) {
        suffix = base.substr(dot);
        base.erase(dot);
    }
    return CreateFresh(folder + base + L"-alt-", suffix, GENERIC_WRITE | DELETE, true, tempName, h);
}

int Sync(Handle h)
{
    if (int code = Intercepted(Call::Sync))
        return code;
    return ::FlushFileBuffers(Native(h)) ? 0 : LastError();
}

// An existing file is replaced with ReplaceFileW, which keeps its attributes and
// access list; else the new file is moved to the name. (One that appears in
// between is replaced by the move.)
int Rename(const std::string& from, const std::string& to)
{
    if (int code = Intercepted(Call::Rename))
        return code;
    std::wstring wideFrom, wideTo;
    if (int code = CheckName(to, wideTo))
        return code;
    if (!Wide(from, wideFrom))
        return 3;
    if (AttributesAt(wideTo) != INVALID_FILE_ATTRIBUTES) {
        // Full names: wine's ReplaceFileW takes no relative ones.
        if (::ReplaceFileW(FullPath(wideTo).c_str(), FullPath(wideFrom).c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return 0;
        return NameError(wideTo, ::GetLastError());
    }
    if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return NameError(wideTo, ::GetLastError());
}

int Remove(const std::string& name)
{
    std::wstring wide;
    if (!Wide(name, wide))
        return 3;
    return ::DeleteFileW(wide.c_str()) ? 0 : NameError(wide, ::GetLastError());
}

int RandomBytes(void* buf, std::size_t size)
{
    auto* p = static_cast<unsigned char*>(buf);
    while (size > 0) {
        const ULONG n = static_cast<ULONG>(size < (ULONG{1} << 30) ? size : ULONG{1} << 30);
        const NTSTATUS status = ::BCryptGenRandom(nullptr, p, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0)
            return FromWindowsError(ERROR_GEN_FAILURE); // "I/O error 31": the random source failed
        p += n;
        size -= n;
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
