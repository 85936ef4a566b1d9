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
//   101  "Disk full"               (no space or quota, file-size limit, a short write)
//   106  "Invalid numeric input"
// Any other failure returns the system's own error number ("I/O error <n>"), unless
// that number is 0 or one of the codes above with a meaning of its own (on Linux EIO 5,
// ENETDOWN 100, ENETUNREACH 101, ...): such a number is returned plus 1000, so that EIO
// reads "I/O error 1005" and never "File access denied". FromErrno has the rule.
//
// OsFile_posix.cpp implements this for POSIX; a Windows build replaces that file.
// A file is opened without waiting (a FIFO without a writer never blocks) and is then
// refused unless it is a plain file with a single name: a symbolic link at the name
// is never followed, and no other name of a user's file is read or overwritten.
// POSIX has no way to keep other programs from writing a file that we have open, so
// no sharing mode is set.
#pragma once

#include <cstddef>
#include <string>

namespace OsFile {

using Handle = int;

// The code of the table above for an error number of the system.
int FromErrno(int e);

// Opens an existing file for reading, at its start.
int OpenRead(const std::string& name, Handle& h);

// Opens a file for writing, emptied to length 0; a missing one is created. Either
// way the file is readable and writable by its owner only afterwards.
int CreateWrite(const std::string& name, Handle& h);

// Reads up to size bytes; got is the number read, 0 at the end of the file.
int Read(Handle h, void* buf, std::size_t size, std::size_t& got);

// Writes all size bytes; a write that takes fewer bytes fails with 101.
int Write(Handle h, const void* buf, std::size_t size);

// Releases the handle, even when it reports a failure.
int Close(Handle h);

// Opens a folder, only to lock it.
int OpenFolder(const std::string& name, Handle& h);

// One attempt, without waiting, at an exclusive advisory lock on a whole file or
// folder. The lock belongs to the handle: other handles on the same file, in this
// process or another, cannot take it until Unlock or Close; it does not stop
// anybody's reads or writes.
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

// ---- Files that the user names in a file dialog, such as a pad file ----
// Unlike the exchange files, these follow a symbolic link at the name: the user
// chose the name, and the link leads where the user keeps the file.

namespace OsFile {

// Opens an existing regular file for reading, at its start. Never waits: a folder,
// FIFO, device or socket at the name is refused at once with 5.
int OpenUserRead(const std::string& name, Handle& h);

// True when nothing is at the name, or a regular file (also behind a symbolic link).
bool IsRegularOrMissing(const std::string& name);

// The file that a new file for name should replace: where a symbolic link at the
// name points (2 if it points nowhere), else name itself.
int ReplacementTarget(const std::string& name, std::string& target);

// Creates a new empty file under a fresh name in the folder of beside, readable and
// writable by its owner only; tempName receives its name.
int CreateTemporary(const std::string& beside, std::string& tempName, Handle& h);

// Writes the file's data through to its medium.
int Sync(Handle h);

// Puts the file from in the place of to in one step, replacing a file there.
int Rename(const std::string& from, const std::string& to);

int Remove(const std::string& name);

// Fills buf with size bytes from the system's cryptographic random source.
int RandomBytes(void* buf, std::size_t size);

} // namespace OsFile
