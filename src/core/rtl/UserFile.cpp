/*
 * Reads files the user chose and replaces them by way of a few flags: open_, finished_,
 * writingInPlace_ and touched_. Create settles the target and picks a temporary file or the old
 * file itself. Write gathers bytes in buf_, WriteOut passes them to the system, Finish flushes,
 * syncs and closes, and PutInPlace renames the result or, in place, lets go of the saved contents.
 * The calls must come in that order, since Finish and PutInPlace return silently when their flag
 * is not set. Once a file is open, errors go through Fail, which undoes the work before it throws.
 */
#include "UserFile.h"

#include "TextFile.h"

#include <algorithm>
#include <vector>

// ---- UserFileSource ----

UserFileSource::~UserFileSource()
{
    if (open_)
        OsFile::Close(handle_);
}

OsFile::FileId UserFileSource::Id() const
{
    OsFile::FileId id;
    if (!open_)
        return id;
    if (int code = OsFile::Identify(handle_, id))
        RaiseInOutError(code);
    return id;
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
    // Cleared before the close, so that a close that throws does not leave the destructor to close
    // the same handle again.
    open_ = false;
    if (int code = OsFile::Close(handle_))
        RaiseInOutError(code);
}

// ---- UserFileReplacer ----

UserFileReplacer::~UserFileReplacer()
{
    // Left half way through a write in place: the old contents go back.
    if (writingInPlace_ && touched_ && WriteBack() != 0)
        SaveOldContents();
    Discard();
}

void UserFileReplacer::Create(const std::string& name)
{
    Discard();
    std::string target;
    if (int code = OsFile::ReplacementTarget(name, target))
        RaiseInOutError(code);
    // Refused before anything is created: a FIFO would block, a device must never
    // be replaced by a file.
    if (int code = OsFile::CheckReplaceable(target))
        RaiseInOutError(code);
    OsFile::FileFacts old;
    if (int code = OsFile::Look(target, old))
        RaiseInOutError(code);
    target_ = std::move(target);
    writingInPlace_ = touched_ = false;
    written_ = 0;
    old_.clear();
    buf_.clear();
    buf_.reserve(BufferSize);

    // A new file stands in for the old one only when it can take over all the
    // old one is: its only name, its owner, group, permissions and ACL.
    const bool inPlaceAllowed = inPlace_ == InPlace::WhereNeeded && old.exists;
    // With inPlaceAllowed false, CreateNew either succeeds or throws, so OpenInPlace is reached
    // only where writing in place is permitted.
    if (!(inPlaceAllowed && old.links > 1) && CreateNew(inPlaceAllowed))
        return;
    OpenInPlace();
}

bool UserFileReplacer::CreateNew(bool inPlaceAllowed)
{
    std::string temp;
    OsFile::Handle h;
    const int code = OsFile::CreateTemporary(target_, mode_, temp, h);
    if (code == 5 && inPlaceAllowed)
        return false; // the folder takes no new file
    if (code)
        RaiseInOutError(code);
    handle_ = h;
    open_ = true;
    // open_ and temp_ must both be set before the next check, because Fail closes and removes the
    // file through them.
    temp_ = std::move(temp);
    if (int idCode = OsFile::Identify(handle_, id_))
        Fail(idCode);
    // writingInPlace_ is still false here, so Discard deletes the temporary file before the other
    // road is taken.
    if (inPlaceAllowed && OsFile::TakeOverAttributes(handle_, target_) != 0) {
        Discard();
        return false;
    }
    return true;
}

void UserFileReplacer::OpenInPlace()
{
    OsFile::Handle h;
    if (int code = OsFile::OpenInPlace(target_, h))
        RaiseInOutError(code);
    handle_ = h;
    open_ = true;
    // Set before the first read: a failure below then only closes the file, as Discard never
    // removes one written in place.
    writingInPlace_ = true;
    OsFile::FileFacts facts;
    int code = OsFile::Identify(handle_, id_);
    if (!code)
        code = OsFile::Look(target_, facts);
    oldAllocated_ = facts.allocated;
    // The old contents, kept to be written back if the new ones cannot be written.
    if (!code)
        old_.reserve(facts.size);
    std::vector<char> block(BufferSize);
    // The starting value 1 only lets the loop begin; a read of 0 bytes ends it.
    for (std::size_t got = 1; !code && got > 0;) {
        code = OsFile::Read(handle_, block.data(), block.size(), got);
        old_.append(block.data(), got);
    }
    if (!code)
        code = OsFile::Rewind(handle_);
    if (code)
        Fail(code);
}

void UserFileReplacer::Reserve(unsigned long long size)
{
    if (!open_)
        return;
    if (int code = OsFile::Room(handle_, size, writingInPlace_ ? oldAllocated_ : 0))
        Fail(code);
}

void UserFileReplacer::Write(std::string_view data)
{
    while (!data.empty()) {
        // With an empty buffer and 150000 bytes, 131072 go out directly and the remaining 18928
        // are buffered.
        if (buf_.empty() && data.size() >= BufferSize) {
            // Large pieces go out as they are, without a copy, a buffer's size at a time.
            const std::size_t n = data.size() - data.size() % BufferSize;
            WriteOut(data.data(), n);
            data.remove_prefix(n);
            continue;
        }
        if (buf_.size() == BufferSize)
            Flush();
        const std::size_t n = std::min(data.size(), BufferSize - buf_.size());
        buf_.insert(buf_.end(), data.data(), data.data() + n);
        data.remove_prefix(n);
    }
}

void UserFileReplacer::WriteOut(const char* data, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        const std::size_t n = std::min(size - done, BufferSize);
        // Marked before the write, since even a failed one may have changed part of the old file.
        touched_ = touched_ || writingInPlace_;
        if (int code = OsFile::Write(handle_, data + done, n))
            Fail(code);
        done += n;
        written_ += n;
    }
}

void UserFileReplacer::Flush()
{
    WriteOut(buf_.data(), buf_.size());
    buf_.clear();
}

void UserFileReplacer::Finish()
{
    if (!open_)
        return;
    if (!buf_.empty())
        Flush();
    if (writingInPlace_) {
        touched_ = true;
        // Cuts off the old tail: 300 new bytes over 500 old ones would otherwise leave the last
        // 200 standing.
        if (int code = OsFile::Truncate(handle_, written_))
            Fail(code);
    }
    if (int code = OsFile::Sync(handle_))
        Fail(code);
    // Both flags change before the close. If it fails, Discard does not close again but still
    // removes the temporary file, and WriteBack knows that it has to reopen the target.
    open_ = false;
    finished_ = true;
    if (int code = OsFile::Close(handle_))
        Fail(code);
}

void UserFileReplacer::PutInPlace()
{
    if (!finished_)
        return;
    if (writingInPlace_) {
        // Clearing touched_ is what makes a write in place final; until then the destructor would
        // restore the old contents.
        finished_ = touched_ = false;
        old_.clear();
        return;
    }
    // Once more, right before the rename: what lies at the name now is replaced.
    int code = OsFile::CheckReplaceable(target_);
    if (!code)
        code = OsFile::Rename(temp_, target_);
    if (code)
        Fail(code);
    // The temporary name is gone after the rename, so Discard must no longer try to remove it.
    finished_ = false;
}

void UserFileReplacer::Fail(int code)
{
    if (!writingInPlace_ || !touched_) {
        Discard();
        RaiseInOutError(code);
    }
    // The old contents go back; where they cannot, they are saved elsewhere.
    const bool back = WriteBack() == 0;
    std::string savedIn = back ? std::string() : SaveOldContents();
    Discard();
    if (back)
        RaiseInOutError(code);
    throw EUserFileDamaged(InOutError(code), std::move(savedIn));
}

int UserFileReplacer::WriteBack() noexcept
{
    // Cleared first, so that the destructor does not repeat the attempt after Fail has thrown.
    touched_ = false;
    if (!open_) {
        OsFile::Handle h;
        if (int code = OsFile::OpenInPlace(target_, h))
            return code;
        handle_ = h;
        open_ = true;
    }
    int code = OsFile::Rewind(handle_);
    for (std::size_t done = 0; !code && done < old_.size(); done += BufferSize)
        code = OsFile::Write(handle_, old_.data() + done, std::min(BufferSize, old_.size() - done));
    if (!code)
        code = OsFile::Truncate(handle_, old_.size());
    if (!code)
        code = OsFile::Sync(handle_);
    return code;
}

std::string UserFileReplacer::SaveOldContents() noexcept
{
    try {
        std::string name;
        OsFile::Handle h;
        if (OsFile::CreateInTemporaryFolder(target_, name, h) != 0)
            return {};
        int code = 0;
        for (std::size_t done = 0; !code && done < old_.size(); done += BufferSize)
            code = OsFile::Write(h, old_.data() + done, std::min(BufferSize, old_.size() - done));
        if (!code)
            code = OsFile::Sync(h);
        // The handle is closed in any case, but its code counts only if nothing failed earlier.
        if (const int closed = OsFile::Close(h); !code)
            code = closed;
        // An incomplete copy is deleted, so a name that is returned stands for the whole old
        // contents.
        if (code) {
            OsFile::Remove(name);
            return {};
        }
        return name;
    } catch (...) {
        return {};
    }
}

void UserFileReplacer::Discard() noexcept
{
    if (open_)
        OsFile::Close(handle_);
    if ((open_ || finished_) && !writingInPlace_)
        OsFile::Remove(temp_);
    open_ = finished_ = false;
    buf_.clear();
}
