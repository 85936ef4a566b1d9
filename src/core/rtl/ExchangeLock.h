// An advisory lock on the exchange files of a folder, so that two windows
// working in one folder never read each other's text.
//
// It locks the folder itself rather than the files: a missing file is not
// created for it, and whatever lies at a file's name (a FIFO, a link) stays
// untouched for the reading or writing that follows to report. The lock only
// keeps out others who take it too; nobody's reads or writes are stopped.
#pragma once

#include "OsFile.h"

#include <chrono>
#include <string>

class TAustauschSperre {
public:
    static constexpr std::chrono::milliseconds StandardWait{5000};
    static constexpr const char* BusyMessage =
        "Die Austauschdateien werden gerade von einem anderen Vexaro-Fenster benutzt. "
        "Bitte später noch einmal versuchen.";

    // Locks the folder (the current directory unless named), trying again in
    // short steps for up to wait while another holder has it; throws
    // Exception(BusyMessage) when it is still held after that. A folder that
    // cannot be opened, or a file system without locks, goes on without.
    explicit TAustauschSperre(const std::string& folder = ".", std::chrono::milliseconds wait = StandardWait);
    ~TAustauschSperre();

    TAustauschSperre(const TAustauschSperre&) = delete;
    TAustauschSperre& operator=(const TAustauschSperre&) = delete;

private:
    OsFile::Handle handle_ = -1;
};
