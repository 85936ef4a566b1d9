#include "FileLock.h"

#include <algorithm>
#include <thread>

namespace {

constexpr std::chrono::milliseconds RetryStep{20};

} // namespace

TDateiSperre::TDateiSperre(const std::vector<std::string>& names, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    handles_.reserve(names.size());
    try {
        for (const auto& name : names)
            Lock(name, deadline);
    } catch (...) {
        Release();
        throw;
    }
}

TDateiSperre::~TDateiSperre()
{
    Release();
}

void TDateiSperre::Lock(const std::string& name, std::chrono::steady_clock::time_point deadline)
{
    // A file that cannot be opened here (a folder, a FIFO, a link at the name)
    // cannot carry any text either: the reading or writing that follows
    // reports it in its own words, so it is left out of the lock.
    OsFile::Handle h;
    if (OsFile::OpenWrite(name, h) != 0)
        return;
    handles_.push_back(h); // released with the others from here on

    for (;;) {
        OsFile::LockResult result;
        if (int code = OsFile::TryLock(h, result))
            throw EInOutError(code, OsFile::ErrorMessage(code));
        if (result != OsFile::LockResult::HeldElsewhere)
            return; // taken, or a file system without locks: go on without
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            throw Exception(BusyMessage);
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(RetryStep, deadline - now));
    }
}

void TDateiSperre::Release() noexcept
{
    // Unlocked explicitly: a forked child may share the handle, and closing ours
    // alone would leave the lock with it.
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) {
        OsFile::Unlock(*it);
        OsFile::Close(*it);
    }
    handles_.clear();
}
