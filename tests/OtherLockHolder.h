// Another Vexaro window in a test: a forked child that takes the exchange lock
// of a folder and holds it until told to let go. Used by the core and GUI tests.
// On Windows a second process of the test program (OtherLockHolder_win32.cpp).
#pragma once

#include "ExchangeLock.h"

#include <chrono>
#include <string>
#include <thread>

#ifdef _WIN32
#include "OtherLockHolder_win32.h"
#else
#include <sys/wait.h>
#include <unistd.h>

class OtherLockHolder {
public:
    explicit OtherLockHolder(const std::string& folder = ".")
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char answer = 'F';
            try {
                TAustauschSperre lock(folder, std::chrono::milliseconds(0));
                answer = 'L';
                (void)!::write(ready[1], &answer, 1);
                char go;
                (void)!::read(release[0], &go, 1);
                // Lets a waiting parent try and fail a few times before it gets the lock.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            } catch (...) {
                (void)!::write(ready[1], &answer, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        releaseFd_ = release[1];
        char answer = 0;
        locked_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'L';
        ::close(ready[0]);
    }

    ~OtherLockHolder() { Release(); }
    OtherLockHolder(const OtherLockHolder&) = delete;
    OtherLockHolder& operator=(const OtherLockHolder&) = delete;

    bool Locked() const { return locked_; }

    // Tells the child to let go; it does so a moment later and ends.
    void LetGo()
    {
        if (releaseFd_ >= 0)
            ::close(releaseFd_); // the child's read returns at the end of the pipe
        releaseFd_ = -1;
    }

    // Waits until the child has let go and ended.
    void Release()
    {
        LetGo();
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool locked_ = false;
};
#endif
