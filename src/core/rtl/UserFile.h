// Files that the user names in a file dialog: a pane's text file, a pad file.
// Unlike the exchange files, they are read and written in large blocks and
// without the Ctrl-Z rule, and a symbolic link at the name is followed.
// Failures throw EInOutError as the text files do (OsFile.h).
#pragma once

#include "OsFile.h"
#include "SysUtils.h"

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

// Replaces a user's file whole or not at all, or says exactly what happened.
//
// Create chooses the road. Where a new file can stand in for the old one, it
// starts a new file beside it (under a fresh name), Write fills it, Finish writes
// it through to the medium, and only PutInPlace puts it in the old one's place,
// in one step; a failure on the way, or a replacer left before PutInPlace,
// removes the new file and leaves the old one as it was.
//
// Where a new file cannot stand in for the old one, a replacer that allows it
// writes the old file in place: when the folder takes no new file, when the old
// file has other names too (they would keep the old text), or when a new file
// could not be given the old one's owner, group, permissions and access control
// list. Create then reads the old contents into memory; a write that fails writes
// them back, and only where that fails too is the file left damaged: its old
// contents are then saved in the user's temporary folder (EUserFileDamaged).
//
// Reserve refuses a text that cannot fit, before a byte is written, where that
// can be known: beyond the file-size limit, or more than the medium has free.
//
// Only a regular file at the name is replaced (or none): a folder, FIFO, device or
// socket there is refused with 5, at Create and once more right before the new
// file takes its place. A symbolic link at the name leads to the file to replace,
// and stays as it is.
class UserFileReplacer {
public:
    enum class InPlace {
        Never,        // always a new file, with the mode given (a pad: its owner's only)
        WhereNeeded,  // in place where a new file cannot stand in for the old one
    };

    UserFileReplacer(OsFile::NewFileMode mode, InPlace inPlace) : mode_(mode), inPlace_(inPlace) {}
    UserFileReplacer(const UserFileReplacer&) = delete;
    UserFileReplacer& operator=(const UserFileReplacer&) = delete;
    ~UserFileReplacer();

    void Create(const std::string& name);

    // Refuses size bytes that cannot fit (101, or FileTooLarge for the file-size limit).
    void Reserve(unsigned long long size);

    void Write(std::string_view data);

    // Writes out the rest, syncs and closes the file.
    void Finish();

    // Puts the finished file in the old one's place.
    void PutInPlace();

    void Commit()
    {
        Finish();
        PutInPlace();
    }

    // Whether Create chose to write the old file in place.
    bool WritesInPlace() const { return writingInPlace_; }
    // The file that is written, from Create on; a rename keeps it.
    OsFile::FileId Id() const { return id_; }
    // The name the file has once it is in place: where the links at the name lead.
    const std::string& Target() const { return target_; }

private:
    // A new file beside the old one, which takes over its attributes where an
    // old file may be written in place instead; false where it cannot stand in.
    bool CreateNew(bool inPlaceAllowed);
    void OpenInPlace();
    void WriteOut(const char* data, std::size_t size);
    void Flush();
    void Discard() noexcept; // closes and removes the new file
    [[noreturn]] void Fail(int code);
    // Writes the old contents back into the file written in place; the code of
    // the first failure, 0 when they are back.
    int WriteBack() noexcept;
    // Saves the old contents in the user's temporary folder; its name, or empty.
    std::string SaveOldContents() noexcept;

    static constexpr std::size_t BufferSize = 1u << 16;

    OsFile::NewFileMode mode_;
    InPlace inPlace_;
    OsFile::Handle handle_ = -1;
    bool open_ = false;           // the file written is open
    bool finished_ = false;       // written through and closed, not yet in place
    bool writingInPlace_ = false; // the old file itself is written
    bool touched_ = false;        // in place: a write or cut may have changed it
    std::string target_;
    std::string temp_;
    std::string old_;             // in place: the old contents
    unsigned long long oldAllocated_ = 0;
    unsigned long long written_ = 0;
    OsFile::FileId id_;
    std::vector<char> buf_;
};

// A file written in place that a failed save has left damaged, since its old
// contents could not be written back either. SavedIn names the file in the
// user's temporary folder that holds them (empty if they could not be saved).
class EUserFileDamaged : public EInOutError {
public:
    EUserFileDamaged(const EInOutError& cause, std::string savedIn)
        : EInOutError(cause), SavedIn(std::move(savedIn))
    {
    }

    std::string SavedIn;
};
