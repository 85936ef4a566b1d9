// An advisory lock on the exchange files, so that two windows working in one
// folder never read each other's text.
//
// Takes an exclusive lock on each file in the given order (always the same order
// everywhere, so two holders cannot wait for each other), and holds all of them
// until it is destroyed. Each file is opened for writing without changing its
// content, and created empty if it is missing; the rules of OsFile::OpenWrite apply
// (no symbolic link, no FIFO or device, no second name; owner-only afterwards).
// A file that these rules refuse is left out: nothing can be read from it or
// written to it, and whoever tries next reports the failure.
//
// The lock only keeps out others who take it too: reading and writing the files
// through any handle go on as before, in this process as in others.
#pragma once

#include "OsFile.h"
#include "SysUtils.h"

#include <chrono>
#include <string>
#include <vector>

class TDateiSperre {
public:
    static constexpr std::chrono::milliseconds StandardWait{5000};
    static constexpr const char* BusyMessage =
        "Die Austauschdateien werden gerade von einem anderen Vexaro-Fenster benutzt. "
        "Bitte später noch einmal versuchen.";

    // Locks the files, trying again in short steps for up to wait while another
    // holder has one of them. Throws Exception(BusyMessage) when a file is still
    // held elsewhere after wait, and then no file stays locked. Where the file
    // system has no locks, goes on without.
    explicit TDateiSperre(const std::vector<std::string>& names, std::chrono::milliseconds wait = StandardWait);
    ~TDateiSperre();

    TDateiSperre(const TDateiSperre&) = delete;
    TDateiSperre& operator=(const TDateiSperre&) = delete;

private:
    void Lock(const std::string& name, std::chrono::steady_clock::time_point deadline);
    void Release() noexcept;

    std::vector<OsFile::Handle> handles_; // open, and locked where the file system allows
};
