// Sequential, buffered 8-bit text files, read or written one character at a time.
//
// Each file has a 128-byte buffer. A source is read in blocks of up to 128 bytes,
// a new block only when the previous one is used up; a Ctrl-Z (26) or the physical
// end ends it, every other byte (CR, LF and 0 included) is an ordinary character.
// A target reaches the operating system only in whole 128-byte blocks, each written
// when the next character arrives after a full buffer, and as the remaining 1 to 128
// bytes at closing.
//
// Besides one character at a time, both move whole runs of characters (ReadRun,
// Room and Commit) with the same blocks and the same system calls.
//
// These are the files of the cipher routines, the exchange files: a symbolic
// link, anything but a regular file and a file with a second name are refused
// (5), checked on the opened file, and a written file is its owner's only.
//
// Every operation is checked at once; the first failure throws EInOutError with
// its code and message (see OsFile.h). A file that was not closed, for instance
// because an exception left the routine, is released by the destructor, which
// neither throws nor writes what is left in the buffer.
#pragma once

#include "OsFile.h"
#include "SysUtils.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

class TextSource {
public:
    static constexpr std::size_t BufferSize = 128;
    static constexpr char CtrlZ = 26;

    TextSource() = default;
    TextSource(const TextSource&) = delete;
    TextSource& operator=(const TextSource&) = delete;
    ~TextSource();

    // Opens an existing file for reading, at its start.
    void Open(const std::string& name);

    // True at the physical end or at a Ctrl-Z; may read the next block.
    bool Eof()
    {
        if (pos_ == len_ && !Fill())
            return true;
        return buf_[pos_] == CtrlZ;
    }

    // The next character; at the end it stays there and gives Ctrl-Z.
    char Read()
    {
        if (pos_ == len_ && !Fill())
            return CtrlZ;
        const char c = buf_[pos_];
        if (c != CtrlZ)
            ++pos_;
        return c;
    }

    // The characters from here up to the next Ctrl-Z or the end of the block, taken
    // as read; a new block is read only when the previous one is used up. Empty at
    // the end. Valid until the next call on this source.
    std::string_view ReadRun()
    {
        if (pos_ == len_ && !Fill())
            return {};
        const char* start = buf_ + pos_;
        const std::size_t left = len_ - pos_;
        const void* ctrlZ = std::memchr(start, CtrlZ, left);
        const std::size_t n = ctrlZ ? static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - start) : left;
        pos_ += n; // a Ctrl-Z stays unread: the source ends there
        return {start, n};
    }

    void Close();

private:
    bool Fill(); // reads the next block; false at the physical end

    OsFile::Handle handle_ = -1;
    bool open_ = false;
    bool physicalEnd_ = false;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    char buf_[BufferSize];
};

// Writes an exchange file in 128-byte blocks.
class ExchangeFileWriter {
public:
    static constexpr std::size_t BufferSize = 128;

    ExchangeFileWriter() = default;
    ExchangeFileWriter(const ExchangeFileWriter&) = delete;
    ExchangeFileWriter& operator=(const ExchangeFileWriter&) = delete;
    ~ExchangeFileWriter();

    // Creates the file, or empties an existing one.
    void Create(const std::string& name);

    void Write(char c)
    {
        if (pos_ == BufferSize)
            Flush();
        buf_[pos_++] = c;
    }

    // Room for the next characters in the buffer, for a caller that has at least
    // one to write: a full buffer is written out first, as Write does. The caller
    // fills the first n places and then calls Commit(n), n up to the room's size.
    std::span<char> Room()
    {
        if (pos_ == BufferSize)
            Flush();
        return {buf_ + pos_, BufferSize - pos_};
    }
    void Commit(std::size_t n) { pos_ += n; }

    // A whole text, as character by character: the file grows by the same whole
    // blocks and keeps the same 1 to 128 characters back, but the blocks that
    // follow a full buffer go out together, in one call.
    void Write(std::string_view text);

    // Writes what is left in the buffer and releases the file.
    void Close();

private:
    void Flush(); // writes the full buffer

    OsFile::Handle handle_ = -1;
    bool open_ = false;
    std::size_t pos_ = 0;
    char buf_[BufferSize];
};

// The EInOutError of an I/O error code (OsFile.h), and throwing it.
EInOutError InOutError(int code);
[[noreturn]] void RaiseInOutError(int code);
