// What the operating system's calls have in common on every system: the
// messages of the table's codes.
#include "OsFile.h"

#include <string>

namespace OsFile {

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
    case FileTooLarge:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

} // namespace OsFile
