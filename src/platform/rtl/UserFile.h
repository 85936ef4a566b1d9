// Files that the user names in a file dialog, such as a pad file: unlike the
// exchange files, read and written in large blocks and without the Ctrl-Z rule,
// and a symbolic link at the name is followed.
//
// A UserFileTarget replaces its file whole or not at all: it writes a new file
// beside it (owner-only, under a fresh name), and only Commit puts that file in
// its place, after its data has reached the medium. A failure on the way, or a
// target left without Commit, removes the new file and leaves the old one as it
// was. Failures throw EInOutError as the text files do (OsFile.h).
#pragma once

#include "OsFile.h"

#include <cstddef>
#include <string>
#include <vector>

class UserFileSource {
public:
    UserFileSource() = default;
    UserFileSource(const UserFileSource&) = delete;
    UserFileSource& operator=(const UserFileSource&) = delete;
    ~UserFileSource();

    // Opens an existing regular file; anything else at the name fails with 5 at once.
    void Open(const std::string& name);

    // Reads up to size bytes; 0 at the end.
    std::size_t Read(char* buf, std::size_t size);

    void Close();

private:
    OsFile::Handle handle_ = -1;
    bool open_ = false;
};

class UserFileTarget {
public:
    UserFileTarget() = default;
    UserFileTarget(const UserFileTarget&) = delete;
    UserFileTarget& operator=(const UserFileTarget&) = delete;
    ~UserFileTarget();

    // Starts the new file for name; the file at name stays as it is until Commit.
    void Create(const std::string& name);

    void Write(const char* data, std::size_t size);

    // Writes out the rest, syncs and closes the new file and puts it in place.
    void Commit();

private:
    void Flush();
    void Discard() noexcept; // closes and removes the new file
    [[noreturn]] void Fail(int code);

    static constexpr std::size_t BufferSize = 1u << 16;

    OsFile::Handle handle_ = -1;
    bool open_ = false;
    std::string target_;
    std::string temp_;
    std::vector<char> buf_;
};
