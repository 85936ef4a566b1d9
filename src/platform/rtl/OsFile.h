// The operating system's file calls, and nothing else.
//
// Every call returns 0 on success or an I/O error code of our table:
//     2  "File not found"
//     3  "Invalid filename"        (bad or too long name, a path through a plain file)
//     4  "Too many open files"
//     5  "File access denied"      (no permission, read-only medium, a folder where a
//                                   file is expected, a symbolic link at the name)
//   100  "Read beyond end of file"
//   101  "Disk full"               (no space or quota, file-size limit, a short write)
//   106  "Invalid numeric input"
// Any other failure returns the system's own error number ("I/O error <n>").
//
// OsFile_posix.cpp implements this for POSIX; a Windows build replaces that file.
// A symbolic link at the name itself is never followed. POSIX has no way to keep
// other programs from writing a file that we have open, so no sharing mode is set.
#pragma once

#include <cstddef>
#include <string>

namespace OsFile {

using Handle = int;

// Opens an existing file for reading, at its start.
int OpenRead(const std::string& name, Handle& h);

// Opens a file for writing: an existing one is emptied to length 0, a missing one
// is created, readable and writable by its owner only.
int CreateWrite(const std::string& name, Handle& h);

// Reads up to size bytes; got is the number read, 0 at the end of the file.
int Read(Handle h, void* buf, std::size_t size, std::size_t& got);

// Writes all size bytes; a write that takes fewer bytes fails with 101.
int Write(Handle h, const void* buf, std::size_t size);

// Releases the handle, even when it reports a failure.
int Close(Handle h);

// The message of an error code.
std::string ErrorMessage(int code);

} // namespace OsFile

// ---- Files that the user names in a file dialog, such as a pad file ----
// Unlike the exchange files, these follow a symbolic link at the name: the user
// chose the name, and the link leads where the user keeps the file.

namespace OsFile {

// Opens an existing regular file for reading, at its start. Never waits: a folder,
// FIFO, device or socket at the name is refused at once with 5.
int OpenUserRead(const std::string& name, Handle& h);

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
