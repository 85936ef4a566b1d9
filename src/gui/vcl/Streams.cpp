#include "Streams.h"

#include "OsFile.h"
#include "SysUtils.h"
#include "UserFile.h"

#include <QFile>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#endif

namespace {

[[noreturn]] void ThrowOpenError(const QString& name)
{
    throw EFOpenError("Cannot open file " + name.toStdString());
}
[[noreturn]] void ThrowCreateError(const QString& name)
{
    throw EFCreateError("Cannot create file " + name.toStdString());
}
// "Stream write error", and in lines of their own what caused it, where that is
// known, and what became of the file, where it was damaged.
[[noreturn]] void ThrowWriteError(const EInOutError& e)
{
    std::string message = "Stream write error";
    const auto line = [&message](const std::string& text) {
        if (message.back() != '.')
            message += '.';
        message += '\n' + text;
    };
    switch (e.Cause) {
    case EInOutError::TCause::DiskFull:
        line("Der Datenträger ist voll.");
        break;
    case EInOutError::TCause::FileTooLarge:
        line("Die Datei überschreitet die erlaubte Größe.");
        break;
    case EInOutError::TCause::Other:
        break;
    }
    if (const auto* damaged = dynamic_cast<const EUserFileDamaged*>(&e)) {
        if (damaged->SavedIn.empty())
            line("Die Datei ist beschädigt, und ihr alter Inhalt ließ sich nicht sichern.");
        else
            line("Die Datei ist beschädigt. Ihr alter Inhalt liegt in " +
                 QFile::decodeName(QByteArray::fromStdString(damaged->SavedIn)).toStdString() + ".");
    }
    throw EWriteError(message);
}

} // namespace

TFileReader::TFileReader(const QString& name) : file_(name)
{
    // Never waits: a FIFO would block the window until some writer came, and a
    // device such as /dev/zero never ends. Only a regular file is taken.
    // OsFile takes names as UTF-8 on every system.
    OsFile::Handle fd;
    if (OsFile::OpenUserRead(name.toUtf8().toStdString(), fd) != 0)
        ThrowOpenError(name);
#ifdef _WIN32
    // QFile takes a descriptor of the C run-time; OsFile gives a Windows handle.
    const OsFile::Handle handle = fd;
    fd = ::_open_osfhandle(static_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        OsFile::Close(handle);
        ThrowOpenError(name);
    }
#endif
    if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
#ifdef _WIN32
        ::_close(fd);
#else
        OsFile::Close(fd);
#endif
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

void SaveFileReplacing(const QString& name, std::string_view bytes)
{
    UserFileReplacer file(OsFile::NewFileMode::AsUmaskGives, UserFileReplacer::InPlace::WhereNeeded);
    try {
        file.Create(name.toUtf8().toStdString());
    } catch (const EInOutError&) {
        ThrowCreateError(name);
    }
    try {
        file.Reserve(bytes.size());
        file.Write(bytes);
        file.Finish();
    } catch (const EInOutError& e) {
        ThrowWriteError(e);
    }
    try {
        file.PutInPlace();
    } catch (const EInOutError&) {
        ThrowCreateError(name);
    }
}
