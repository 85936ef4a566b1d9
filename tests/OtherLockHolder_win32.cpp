#include "OtherLockHolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

namespace {

constexpr const wchar_t* HoldVariable = L"VEXARO_TEST_HOLD_LOCK";

// The other process: the test program started with the folder in HoldVariable.
// It answers on its standard output with "L" once it holds the lock (or "F"),
// holds it until its standard input ends, and exits before any test runs.
[[maybe_unused]] const bool holder = [] {
    wchar_t folder[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(HoldVariable, folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    const std::string name = std::filesystem::path(folder).string();
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD done = 0;
    try {
        TAustauschSperre lock(name, std::chrono::milliseconds(0));
        ::WriteFile(out, "L", 1, &done, nullptr);
        char go;
        ::ReadFile(in, &go, 1, &done, nullptr);
        // Lets a waiting parent try and fail a few times before it gets the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } catch (...) {
        ::WriteFile(out, "F", 1, &done, nullptr);
    }
    ::ExitProcess(0);
}();

} // namespace

OtherLockHolder::OtherLockHolder(const std::string& folder)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE answerRead, answerWrite, releaseRead, releaseWrite;
    if (!::CreatePipe(&answerRead, &answerWrite, &inherit, 0))
        return;
    if (!::CreatePipe(&releaseRead, &releaseWrite, &inherit, 0)) {
        ::CloseHandle(answerRead);
        ::CloseHandle(answerWrite);
        return;
    }
    // Our own ends stay here.
    ::SetHandleInformation(answerRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(releaseWrite, HANDLE_FLAG_INHERIT, 0);

    wchar_t program[MAX_PATH];
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = releaseRead;
    startup.hStdOutput = answerWrite;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    ::SetEnvironmentVariableW(HoldVariable, std::filesystem::path(folder).wstring().c_str());
    const bool started = ::CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &startup, &process);
    ::SetEnvironmentVariableW(HoldVariable, nullptr);
    ::CloseHandle(answerWrite);
    ::CloseHandle(releaseRead);
    if (!started) {
        ::CloseHandle(answerRead);
        ::CloseHandle(releaseWrite);
        return;
    }
    ::CloseHandle(process.hThread);
    process_ = process.hProcess;
    release_ = releaseWrite;
    char answer = 0;
    DWORD got = 0;
    locked_ = ::ReadFile(answerRead, &answer, 1, &got, nullptr) && got == 1 && answer == 'L';
    ::CloseHandle(answerRead);
}

void OtherLockHolder::LetGo()
{
    if (release_)
        ::CloseHandle(release_); // its read returns at the end of the pipe
    release_ = nullptr;
}

void OtherLockHolder::Release()
{
    LetGo();
    if (process_) {
        ::WaitForSingleObject(process_, INFINITE);
        ::CloseHandle(process_);
    }
    process_ = nullptr;
}
