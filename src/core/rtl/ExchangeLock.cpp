#include "ExchangeLock.h"

#include "SysUtils.h"

#include <algorithm>
#include <thread>

namespace {

constexpr std::chrono::milliseconds RetryStep{20};

} // namespace

TAustauschSperre::TAustauschSperre(const std::string& folder, std::chrono::milliseconds wait)
{
    OsFile::Handle h;
    if (OsFile::OpenFolder(folder, h) != 0)
        return; // nothing to lock; the files' own opening reports what is wrong
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OsFile::LockResult result = OsFile::LockResult::NotSupported;
        OsFile::TryLock(h, result);
        if (result == OsFile::LockResult::Taken) {
            handle_ = h;
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (result != OsFile::LockResult::HeldElsewhere || now >= deadline) {
            OsFile::Close(h);
            if (result == OsFile::LockResult::HeldElsewhere)
                throw Exception(BusyMessage);
            return; // a file system without locks: go on without
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(RetryStep, deadline - now));
    }
}

TAustauschSperre::~TAustauschSperre()
{
    if (handle_ < 0)
        return;
    // Unlocked explicitly: a forked child may share the handle, and closing
    // ours alone would leave the lock with it.
    OsFile::Unlock(handle_);
    OsFile::Close(handle_);
}
