// The Windows twins of the POSIX test fixtures (WindowsFixtures_win32.cpp).
#pragma once

#include <filesystem>
#include <string>

namespace WindowsFixtures {

// A new empty folder under the temporary folder; empty on failure.
std::filesystem::path NewScratchFolder();

// Something, a link not followed, lies at the name.
bool Exists(const std::string& name);

// The file has an access list of its own, inherited from nowhere, that lets in
// this process's user and nobody else.
bool IsOwnerOnly(const std::string& name);

// Whether this system keeps such a list on a file of the current folder at all.
bool KeepsAccessLists();

// Makes a symbolic link at at that leads to to; false where the system makes none.
bool MakeSymlink(const std::string& to, const std::string& at);

// The number of files under folder that something holds open: they cannot be
// opened without sharing.
int HeldFiles(const std::string& folder);

// A named pipe's name, \\.\pipe\..., with the pipe made and kept until Close.
class NamedPipe {
public:
    NamedPipe();
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;
    const std::string& Name() const { return name_; }
    bool Made() const { return handle_ != nullptr; }
    // Whether a client has connected to it (an opening that should have been refused).
    bool Connected() const;

private:
    std::string name_;
    void* handle_ = nullptr;
};

} // namespace WindowsFixtures
