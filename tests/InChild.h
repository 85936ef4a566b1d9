// Runs a piece of a test in a forked child, so that process limits and
// signal settings made there stay there.
#pragma once

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// Runs body in a forked child and returns its exit status (254 if it threw),
// or -1 if it did not exit normally (a signal ended it).
inline int InChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 255;
        try {
            status = body();
        } catch (...) {
            status = 254;
        }
        ::_exit(status);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
