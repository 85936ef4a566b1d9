// Reading and writing whole files for the panes, with the stream errors of
// our run-time layer. Names are as the caller (a dialog) gave them.
#pragma once

#include <QFile>
#include <QString>
#include <array>
#include <string>
#include <string_view>

// Reads a file block by block, from its start. EFOpenError "Cannot open file
// <name>" when it cannot be opened or is no regular file (a FIFO, a device, a
// folder), EReadError "Stream read error" when a read fails.
class TFileReader {
public:
    explicit TFileReader(const QString& name);
    // The next block; false at the end of the file.
    bool Next(std::string_view& block);
    // Back to the start, for another pass.
    void Rewind();

private:
    QFile file_;
    std::array<char, 64 * 1024> buffer_;
};

// Saves a pane's text: the user's file is replaced whole (UserFile.h), also where
// a symbolic link at the name leads; a new file gets its permissions from the
// umask, a replaced one keeps its owner, group, permissions and ACL. A name that
// holds anything but a regular file is refused. Where a new file cannot stand in
// for the old one (the folder takes none, the file has other names, its owner or
// ACL cannot be given), the file is written in place, and a failed save writes
// the old contents back. EFCreateError "Cannot create file <name>" when the file
// cannot be created or put in place; EWriteError "Stream write error" when the
// text does not fit or writing fails, with lines that name the cause ("Der
// Datenträger ist voll.", "Die Datei überschreitet die erlaubte Größe.") and,
// where the old contents could not be written back, where they are saved:
// "Die Datei ist beschädigt. Ihr alter Inhalt liegt in <Pfad>."
void SaveFileReplacing(const QString& name, std::string_view bytes);
