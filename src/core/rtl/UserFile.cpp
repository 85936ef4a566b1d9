#include "UserFile.h"

#include "TextFile.h"

#include <algorithm>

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
    open_ = false;
    if (int code = OsFile::Close(handle_))
        RaiseInOutError(code);
}

// ---- UserFileReplacer ----

UserFileReplacer::~UserFileReplacer()
{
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
    std::string temp;
    OsFile::Handle h;
    int code = OsFile::CreateTemporary(target, mode_, temp, h);
    writingInPlace_ = false;
    if (code == 5 && inPlace_ == InPlace::WhereTheFolderTakesNoNewFile && OsFile::OpenInPlace(target, h) == 0) {
        writingInPlace_ = true;
        code = 0;
    }
    if (code)
        RaiseInOutError(code);
    handle_ = h;
    open_ = true;
    target_ = std::move(target);
    temp_ = std::move(temp);
    buf_.clear();
    buf_.reserve(BufferSize);
    if (int idCode = OsFile::Identify(handle_, id_))
        Fail(idCode);
}

void UserFileReplacer::Write(std::string_view data)
{
    while (!data.empty()) {
        if (buf_.empty() && data.size() >= BufferSize) {
            // Large pieces go out as they are, without a copy.
            if (int code = OsFile::Write(handle_, data.data(), data.size()))
                Fail(code);
            return;
        }
        if (buf_.size() == BufferSize)
            Flush();
        const std::size_t n = std::min(data.size(), BufferSize - buf_.size());
        buf_.insert(buf_.end(), data.data(), data.data() + n);
        data.remove_prefix(n);
    }
}

void UserFileReplacer::Flush()
{
    const int code = OsFile::Write(handle_, buf_.data(), buf_.size());
    buf_.clear();
    if (code)
        Fail(code);
}

void UserFileReplacer::Finish()
{
    if (!open_)
        return;
    if (!buf_.empty())
        Flush();
    if (int code = OsFile::Sync(handle_))
        Fail(code);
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
        finished_ = false;
        return;
    }
    // Once more, right before the rename: what lies at the name now is replaced.
    int code = OsFile::CheckReplaceable(target_);
    if (!code)
        code = OsFile::Rename(temp_, target_);
    if (code)
        Fail(code);
    finished_ = false;
}

void UserFileReplacer::Fail(int code)
{
    Discard();
    RaiseInOutError(code);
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
