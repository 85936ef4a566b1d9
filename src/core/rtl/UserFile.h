// Files that the user names in a file dialog: a pane's text file, a pad file.
// Unlike the exchange files, they are read and written in large blocks and
// without the Ctrl-Z rule, and a symbolic link at the name is followed.
// Failures throw EInOutError as the text files do (OsFile.h).
#pragma once

#include "OsFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class UserFileSource {
public:
    UserFileSource() = default;
    UserFileSource(const UserFileSource&) = delete;
    UserFileSource& operator=(const UserFileSource&) = delete;
    ~UserFileSource();

    // Opens an existing regular file; anything else at the name fails with 5 at once.
    void Open(const std::string& name);

    // Which file was opened, whatever name reached it.
    OsFile::FileId Id() const;

    // Reads up to size bytes; 0 at the end.
    std::size_t Read(char* buf, std::size_t size);

    void Close();

private:
    OsFile::Handle handle_ = -1;
    bool open_ = false;
};

// Replaces a user's file whole or not at all. Create starts a new file beside the
// old one (under a fresh name), Write fills it, Finish writes it through to the
// medium, and only PutInPlace puts it in the old one's place, in one step. A
// failure on the way, or a replacer left before PutInPlace, removes the new file
// and leaves the old one as it was.
//
// Only a regular file at the name is replaced (or none): a folder, FIFO, device or
// socket there is refused with 5, at Create and once more right before the new
// file takes its place. A symbolic link at the name leads to the file to replace,
// and stays as it is.
//
// Where the folder takes no new file but the old file may be written, a replacer
// that allows it writes the old file in place; then a failure can leave it half
// written.
class UserFileReplacer {
public:
    enum class InPlace {
        Never,
        WhereTheFolderTakesNoNewFile,
    };

    UserFileReplacer(OsFile::NewFileMode mode, InPlace inPlace) : mode_(mode), inPlace_(inPlace) {}
    UserFileReplacer(const UserFileReplacer&) = delete;
    UserFileReplacer& operator=(const UserFileReplacer&) = delete;
    ~UserFileReplacer();

    void Create(const std::string& name);

    void Write(std::string_view data);

    // Writes out the rest, syncs and closes the new file.
    void Finish();

    // Puts the finished file in the old one's place.
    void PutInPlace();

    void Commit()
    {
        Finish();
        PutInPlace();
    }

    // The file that is written, from Create on; a rename keeps it.
    OsFile::FileId Id() const { return id_; }
    // The name the file has once it is in place: where the links at the name lead.
    const std::string& Target() const { return target_; }

private:
    void Flush();
    void Discard() noexcept; // closes and removes the new file
    [[noreturn]] void Fail(int code);

    static constexpr std::size_t BufferSize = 1u << 16;

    OsFile::NewFileMode mode_;
    InPlace inPlace_;
    OsFile::Handle handle_ = -1;
    bool open_ = false;           // the new file is open
    bool finished_ = false;       // written through and closed, not yet in place
    bool writingInPlace_ = false; // the old file itself is written
    std::string target_;
    std::string temp_;
    OsFile::FileId id_;
    std::vector<char> buf_;
};
