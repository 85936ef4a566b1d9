// What OsFile has on Windows alone: the mapping of Windows' error codes onto the
// codes of OsFile.h, the twin of FromErrno for the system's own numbers.
#pragma once

namespace OsFile {

// The code of OsFile.h's table for a Windows error code (GetLastError()):
// ERROR_FILE_NOT_FOUND 2, a sharing violation 5, ERROR_DISK_FULL 101, ... Any
// other code is returned as it is, plus 1000 when the table has a meaning of its
// own for it, as FromErrno does.
int FromWindowsError(unsigned long e);

} // namespace OsFile
