/*
 * Buffered reading and writing of files over OsFile, whose nonzero result codes become EInOutError
 * exceptions here. A source is opened, refilled block by block through Fill and closed; a writer
 * collects text in its buffer and passes it on when more follows. The writer's last characters
 * reach the file only through Close, which also reports late errors.
 */
#include "TextFile.h"

#include <algorithm>

EInOutError InOutError(int code)
{
    using TCause = EInOutError::TCause;
    // The cause is chosen from the code as passed in, before TableCode is applied to it.
    const TCause cause = code == OsFile::FileTooLarge ? TCause::FileTooLarge : code == 101 ? TCause::DiskFull : TCause::Other;
    return EInOutError(OsFile::TableCode(code), OsFile::ErrorMessage(code), cause);
}

void RaiseInOutError(int code)
{
    throw InOutError(code);
}

// ---- TextSource ----

TextSource::~TextSource()
{
    if (open_)
        OsFile::Close(handle_);
}

void TextSource::Open(const std::string& name)
{
    OsFile::Handle h;
    if (int code = OsFile::OpenRead(name, h))
        RaiseInOutError(code);
    handle_ = h;
    open_ = true;
    physicalEnd_ = false;
    pos_ = len_ = 0;
}

bool TextSource::Fill()
{
    if (!open_ || physicalEnd_)
        return false;
    std::size_t got = 0;
    if (int code = OsFile::Read(handle_, buf_, BufferSize, got))
        RaiseInOutError(code);
    pos_ = 0;
    len_ = got;
    // A read of zero bytes marks the end, and further calls return false without reading until the
    // next Open.
    if (got == 0)
        physicalEnd_ = true;
    return got != 0;
}

void TextSource::Close()
{
    if (!open_)
        return;
    open_ = false;
    pos_ = len_ = 0;
    if (int code = OsFile::Close(handle_))
        RaiseInOutError(code);
}

// ---- ExchangeFileWriter ----

ExchangeFileWriter::~ExchangeFileWriter()
{
    // Only releases the handle: buffered text is not written, and the result of closing is dropped
    // because a destructor must not throw.
    if (open_)
        OsFile::Close(handle_);
}

void ExchangeFileWriter::Create(const std::string& name)
{
    OsFile::Handle h;
    if (int code = OsFile::CreateWrite(name, h))
        RaiseInOutError(code);
    handle_ = h;
    open_ = true;
    pos_ = 0;
}

void ExchangeFileWriter::Flush()
{
    if (int code = OsFile::Write(handle_, buf_, pos_))
        RaiseInOutError(code);
    pos_ = 0;
}

void ExchangeFileWriter::Write(std::string_view text)
{
    // Fills the buffer up; if more follows, the full buffer and the whole blocks
    // of the text that follow it go out together, keeping 1 to 128 characters back
    // as character-by-character writing would.
    const std::size_t n = std::min(text.size(), BufferSize - pos_);
    std::memcpy(buf_ + pos_, text.data(), n);
    pos_ += n;
    text.remove_prefix(n);
    if (text.empty())
        return;
    Flush();
    // The "- 1" keeps a full last block in the buffer: with blocks of 128, 256 remaining
    // characters write 128 and keep 128, while 300 write 256 and keep 44.
    const std::size_t whole = (text.size() - 1) / BufferSize * BufferSize;
    if (whole > 0) {
        if (int code = OsFile::Write(handle_, text.data(), whole))
            RaiseInOutError(code);
        text.remove_prefix(whole);
    }
    std::memcpy(buf_, text.data(), text.size());
    pos_ = text.size();
}

void ExchangeFileWriter::Close()
{
    if (!open_)
        return;
    // Cleared before anything can throw, so the destructor does not close the handle again.
    open_ = false;
    const std::size_t rest = pos_;
    pos_ = 0;
    const int writeCode = rest ? OsFile::Write(handle_, buf_, rest) : 0;
    // Closes even after a failed write, whose error is then reported first.
    const int closeCode = OsFile::Close(handle_);
    if (writeCode)
        RaiseInOutError(writeCode);
    if (closeCode)
        RaiseInOutError(closeCode);
}
