#include "Streams.h"

#include "OsFile.h"
#include "SysUtils.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Opens a file for reading without ever waiting: a FIFO would block the
// window until some writer came, and a device such as /dev/zero never ends.
// Only a regular file (also behind a symbolic link) is taken; -1 otherwise.
int OpenRegularFile(const QString& name)
{
    int fd;
    do
        fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Saving may replace a regular file or create a new one, nothing else: a
// FIFO would block the window, and a device must never be written over.
bool MayBeSavedTo(const QString& name)
{
    struct stat st {};
    if (::stat(QFile::encodeName(name).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

} // namespace

TFileReader::TFileReader(const QString& name) : file_(name)
{
    const int fd = OpenRegularFile(name);
    if (fd < 0 || !file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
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
    if (!MayBeSavedTo(name))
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
