#include "Streams.h"

#include "OsFile.h"
#include "SysUtils.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>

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

std::string ReadFileUpToNul(const QString& name, std::size_t maxBytes)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        ThrowOpenError(name);

    std::string text;
    char block[64 * 1024];
    for (;;) {
        const qint64 got = file.read(block, sizeof block);
        if (got < 0)
            throw EReadError("Stream read error");
        if (got == 0)
            return text;
        const void* nul = std::memchr(block, 0, std::size_t(got));
        const std::size_t useful = nul ? std::size_t(static_cast<const char*>(nul) - block) : std::size_t(got);
        text.append(block, useful);
        if (text.size() > maxBytes) {
            text.resize(maxBytes + 1);
            return text;
        }
        if (nul)
            return text;
    }
}

void SaveFileReplacing(const QString& name, const std::string& bytes)
{
    QSaveFile file(name);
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
