// The operating system's file calls, and nothing else.
//
// Every call returns 0 on success or an I/O error code of our table:
//     2  "File not found"
//     3  "Invalid filename"        (bad or too long name, a path through a plain file)
//     4  "Too many open files"
//     5  "File access denied"      (no permission, read-only medium, a symbolic link at
//                                   the name, anything but a plain file with one name:
//                                   a folder, FIFO, device, socket or a hard link)
//   100  "Read beyond end of file"
//   101  "Disk full"               (no space or quota, a write that takes no byte)
//   106  "Invalid numeric input"
// A write beyond the file-size limit (EFBIG) reads "Disk full" too, but returns
// FileTooLarge, so that a save can name its cause; its code in the table is 101.
// Any other failure returns the system's own error number ("I/O error <n>"), unless
// that number is 0 or one of the codes above with a meaning of its own (on Linux EIO 5,
// ENETDOWN 100, ENETUNREACH 101, ...): such a number is returned plus 1000, so that EIO
// reads "I/O error 1005" and never "File access denied". FromErrno has the rule.
//
// OsFile_posix.cpp implements this for POSIX, OsFile_win32.cpp for Windows (where a
// Handle holds a Windows HANDLE, and a name is UTF-8).
// Every file is opened without waiting (a FIFO without a writer never blocks) and
// then refused unless it is a regular file. An exchange file must moreover have a
// single name: a symbolic link at the name is never followed, and no other name of
// a user's file is read or overwritten through it.
// POSIX has no way to keep other programs from writing a file that we have open, so
// no sharing mode is set; on Windows nobody else may write a file that we write.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace OsFile {

using Handle = int;

// The code of the table above for an error number of the system.
int FromErrno(int e);

// "Disk full" because the file would pass the size a file may have (the
// process's file-size limit). Outside the system's numbers.
inline constexpr int FileTooLarge = 0x10000 + 101;
// The code an error has in the table: 101 for FileTooLarge, else the code itself.
constexpr int TableCode(int code)
{
    return code == FileTooLarge ? 101 : code;
}

// ---- The exchange files ----

// Opens an existing exchange file for reading, at its start.
int OpenRead(const std::string& name, Handle& h);

// Opens a file for writing, emptied to length 0; a missing one is created. Either
// way the file is readable and writable by its owner only afterwards.
int CreateWrite(const std::string& name, Handle& h);

// ---- Any open file ----

// Reads up to size bytes; got is the number read, 0 at the end of the file.
int Read(Handle h, void* buf, std::size_t size, std::size_t& got);

// The file's size in bytes now.
int Size(Handle h, unsigned long long& size);

// Writes all size bytes. A write that takes only some is followed by another for
// the rest, whose failure tells why (a full disk, the file-size limit); one that
// takes no byte at all fails with 101.
int Write(Handle h, const void* buf, std::size_t size);

// Releases the handle, even when it reports a failure.
int Close(Handle h);

// Opens a folder, only to lock it.
int OpenFolder(const std::string& name, Handle& h);

// One attempt, without waiting, at an exclusive advisory lock on a whole file or
// folder. The lock belongs to the handle: other handles on the same file, in this
// process or another, cannot take it until Unlock or Close; it does not stop
// anybody's reads or writes. On Windows the lock is a named mutex, held by the
// thread that took it: take it and let it go on one thread.
enum class LockResult {
    Taken,
    HeldElsewhere,
    NotSupported, // the file system has no such locks
};
int TryLock(Handle h, LockResult& result);
void Unlock(Handle h);

// The message of an error code.
std::string ErrorMessage(int code);

// A write beyond the process's file-size limit would end the process with
// SIGXFSZ; once this has run, such a write fails with "Disk full" instead.
// Every opening of a file for writing here runs it first.
// The program calls it at start-up; a handler someone else installed stays.
void IgnoreFileSizeSignal();

} // namespace OsFile

// ---- Files that the user names in a file dialog: a pane's text file, a pad ----
// Unlike the exchange files, these follow a symbolic link at the name: the user
// chose the name, and the link leads where the user keeps the file. They may
// have other names too.

namespace OsFile {

// Opens an existing regular file for reading, at its start. Never waits: a folder,
// FIFO, device or socket at the name is refused at once with 5.
int OpenUserRead(const std::string& name, Handle& h);

// Which file a file is, whatever name reaches it.
struct FileId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileId&) const = default;
};
// The file that name reaches, following symbolic links; 2 when there is none.
int Identify(const std::string& name, FileId& id);
int Identify(Handle h, FileId& id);

// The name under which a new file for name belongs: where the symbolic links at
// the name lead (also to a file that does not exist yet), else name itself.
int ReplacementTarget(const std::string& name, std::string& target);

// 0 when nothing is at the name, or a regular file (not followed if it is a
// symbolic link); 5 for anything else. Looked at through a descriptor of the
// entry itself, which opens nothing that could block.
int CheckReplaceable(const std::string& name);

// How a new file's permissions are set.
enum class NewFileMode {
    // Read and write for all, less what the umask takes away; a file that is
    // replaced passes its permissions on to the new one.
    AsUmaskGives,
    // Read and write for the owner only, whatever the umask and the old file say.
    OwnerOnly,
};

// Creates a new empty file under a fresh name in the folder of beside; tempName
// receives its name.
int CreateTemporary(const std::string& beside, NewFileMode mode, std::string& tempName, Handle& h);

// What lies at a name, following symbolic links.
struct FileFacts {
    bool exists = false;
    unsigned long long links = 0;      // its names
    unsigned long long size = 0;       // in bytes
    unsigned long long allocated = 0;  // bytes it takes on its medium
};
int Look(const std::string& name, FileFacts& facts);

// Gives the file newFile (just created, ours) what the file at oldName has: its
// owner, group, permissions and access control list. Fails (5 where the system
// does not allow it) unless all of them could be given.
int TakeOverAttributes(Handle newFile, const std::string& oldName);

// Opens an existing regular file for reading and writing in place, at its start
// and as it is; for a file that cannot be replaced by a new one. Never waits, and
// refuses what is no regular file (5), also a symbolic link at the name.
int OpenInPlace(const std::string& name, Handle& h);

// Moves to the start of the file.
int Rewind(Handle h);

// Cuts the file (or lengthens it) to size bytes.
int Truncate(Handle h, unsigned long long size);

// Whether size bytes fit into the file, as far as can be known before writing:
// FileTooLarge beyond the process's file-size limit, 101 when its medium has not
// that much free space (plus what the file holds now, freed, that it will
// reuse). 0 where it fits or nothing can be known.
int Room(Handle h, unsigned long long size, unsigned long long freed);

// Creates a new empty file, readable and writable by its owner only, in the
// user's temporary folder, named after name (its folder left out) with a
// fresh part before its extension; tempName receives its full name.
int CreateInTemporaryFolder(const std::string& name, std::string& tempName, Handle& h);

// Writes the file's data through to its medium.
int Sync(Handle h);

// Puts the file from in the place of to in one step, replacing a file there.
int Rename(const std::string& from, const std::string& to);

int Remove(const std::string& name);

// Fills buf with size bytes from the system's cryptographic random source.
int RandomBytes(void* buf, std::size_t size);

} // namespace OsFile

// ---- A seam for tests ----
// A test can make calls fail that are hard to make fail for real (a full disk
// at fsync, a rename that the file system refuses), or look at the world at the
// moment of a call.

namespace OsFile {

enum class Call { CreateTemporary, Read, Write, Truncate, Room, Sync, Rename, Close };

// While an Interception lives, each call of the kinds above first asks its
// handler; an answer other than 0 is that call's failure code, and the call is
// not made (a Close still releases its handle). The handler must not call OsFile
// itself. One at a time.
class Interception {
public:
    using Handler = std::function<int(Call)>;
    explicit Interception(Handler handler);
    ~Interception();
    Interception(const Interception&) = delete;
    Interception& operator=(const Interception&) = delete;
};

} // namespace OsFile
