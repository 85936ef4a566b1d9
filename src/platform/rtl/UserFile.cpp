/*
 * Reads a file straight through OsFile, and writes one through a buffer into a temporary file that
 * takes the target's place at the end. A target goes through Create, Write and Commit in that
 * order. While open_ is true the object owns handle_, and a target also owns the file temp_, which
 * Discard removes.
 */
#include "UserFile.h"

#include "TextFile.h"

#include <algorithm>

// ---- UserFileSource ----

UserFileSource::~UserFileSource()
{
    if (open_)
        OsFile::Close(handle_);
}

void UserFileSource::Open(const std::string& name)
{
    OsFile::Handle h;
    if (int code = OsFile::OpenUserRead(name, h))
        RaiseInOutError(code);
    handle_ = h;
    open_ = true;
}

std::size_t UserFileSource::Read(char* buf, std::size_t size)
{
    if (!open_)
        return 0;
    std::size_t got = 0;
    if (int code = OsFile::Read(handle_, buf, size, got))
        RaiseInOutError(code);
    return got;
}

void UserFileSource::Close()
{
    if (!open_)
        return;
    // Cleared before the close, so that the destructor does not close the descriptor again when
    // this close reports an error.
    open_ = false;
    if (int code = OsFile::Close(handle_))
        RaiseInOutError(code);
}

// ---- UserFileTarget ----

UserFileTarget::~UserFileTarget()
{
    Discard();
}

void UserFileTarget::Create(const std::string& name)
{
    Discard();
    std::string target;
    // With a link resolved first, the temporary file lies in the real file's folder and the rename
    // replaces that file, not the link.
    if (int code = OsFile::ReplacementTarget(name, target))
        RaiseInOutError(code);
    std::string temp;
    OsFile::Handle h;
    if (int code = OsFile::CreateTemporary(target, temp, h))
        RaiseInOutError(code);
    handle_ = h;
    open_ = true;
    target_ = std::move(target);
    temp_ = std::move(temp);
    buf_.clear();
    buf_.reserve(BufferSize);
}

void UserFileTarget::Write(const char* data, std::size_t size)
{
    while (size > 0) {
        // A full buffer waits for more data: exactly 65536 bytes stay in memory until the next
        // Write or Commit.
        if (buf_.size() == BufferSize)
            Flush();
        const std::size_t n = std::min(size, BufferSize - buf_.size());
        buf_.insert(buf_.end(), data, data + n);
        data += n;
        size -= n;
    }
}

void UserFileTarget::Flush()
{
    const int code = open_ ? OsFile::Write(handle_, buf_.data(), buf_.size()) : 0;
    buf_.clear(); // a discarded file takes nothing more
    if (code)
        Fail(code);
}

void UserFileTarget::Commit()
{
    if (!open_)
        return;
    if (!buf_.empty())
        Flush();
    if (int code = OsFile::Sync(handle_))
        Fail(code);
    // From here on Discard does nothing, so the failures below remove the temporary file
    // themselves.
    open_ = false;
    if (int code = OsFile::Close(handle_)) {
        OsFile::Remove(temp_);
        RaiseInOutError(code);
    }
    if (int code = OsFile::Rename(temp_, target_)) {
        OsFile::Remove(temp_);
        RaiseInOutError(code);
    }
}

void UserFileTarget::Fail(int code)
{
    Discard();
    RaiseInOutError(code);
}

void UserFileTarget::Discard() noexcept
{
    if (!open_)
        return;
    open_ = false;
    OsFile::Close(handle_);
    OsFile::Remove(temp_);
    buf_.clear();
}
