// Another Vexaro window on Windows: the test program started once more, which
// takes the exchange lock of a folder and holds it until told to let go (see
// OtherLockHolder.h for the POSIX one, a forked child).
#pragma once

#include <string>

class OtherLockHolder {
public:
    explicit OtherLockHolder(const std::string& folder = ".");
    ~OtherLockHolder() { Release(); }
    OtherLockHolder(const OtherLockHolder&) = delete;
    OtherLockHolder& operator=(const OtherLockHolder&) = delete;

    bool Locked() const { return locked_; }

    // Tells the other process to let go; it does so a moment later and ends.
    void LetGo();

    // Waits until the other process has let go and ended.
    void Release();

private:
    void* process_ = nullptr;
    void* release_ = nullptr; // the write end of its standard input
    bool locked_ = false;
};
