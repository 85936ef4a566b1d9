#include "Streams.h"

#include "OsFile.h"
#include "SysUtils.h"

#include <QFile>
#include <QSaveFile>

namespace {

[[noreturn]] void ThrowOpenError(const QString& name)
{
    throw EFOpenError("Cannot open file " + name.toStdString());
}
[[noreturn]] void ThrowCreateError(const QString& name)
{
    throw EFCreateError("Cannot create file " + name.toStdString());
}
[[noreturn]] void ThrowWriteError()
{
    throw EWriteError("Stream write error");
}

} // namespace

TFileReader::TFileReader(const QString& name) : file_(name)
{
    // Never waits: a FIFO would block the window until some writer came, and a
    // device such as /dev/zero never ends. Only a regular file is taken.
    OsFile::Handle fd;
    if (OsFile::OpenUserRead(QFile::encodeName(name).toStdString(), fd) != 0)
        ThrowOpenError(name);
    if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        OsFile::Close(fd);
        ThrowOpenError(name);
    }
}

bool TFileReader::Next(std::string_view& block)
{
    const qint64 got = file_.read(buffer_.data(), qint64(buffer_.size()));
    if (got < 0)
        throw EReadError("Stream read error");
    block = std::string_view(buffer_.data(), std::size_t(got));
    return got > 0;
}

void TFileReader::Rewind()
{
    if (!file_.seek(0))
        throw EReadError("Stream read error");
}

void SaveFileReplacing(const QString& name, const std::string& bytes)
{
    // A FIFO at the name would block the window, and a device must never be
    // written over: only a regular file is replaced.
    if (!OsFile::IsRegularOrMissing(QFile::encodeName(name).toStdString()))
        ThrowCreateError(name);
    QSaveFile file(name);
    // Where the folder takes no new file but the file itself may be written,
    // write it in place: then a failed save can leave it half written.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        ThrowCreateError(name);
    // QSaveFile buffers what it is given; a write that then fails while the
    // buffer is flushed by commit() goes unnoticed there, and the short file
    // would replace the old one. Flush here, where a failure can still cancel.
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.flush()) {
        file.cancelWriting();
        ThrowWriteError();
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError)
            ThrowCreateError(name);
        ThrowWriteError();
    }
}

void WriteFileInPlace(const QString& name, const std::string& bytes)
{
    const std::string localName = QFile::encodeName(name).toStdString();
    OsFile::Handle handle;
    if (OsFile::CreateWrite(localName, handle) != 0)
        ThrowCreateError(name);
    const int written = bytes.empty() ? 0 : OsFile::Write(handle, bytes.data(), bytes.size());
    const int closed = OsFile::Close(handle);
    if (written != 0 || closed != 0)
        ThrowWriteError();
}
