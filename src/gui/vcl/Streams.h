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
// a symbolic link at the name leads, and gets its permissions as a new file does
// from the umask, or from the file it replaces. A name that holds anything but a
// regular file is refused. Where the folder takes no new file but the file itself
// may be written, the file is written in place (then a failed save can leave it
// half written). EFCreateError "Cannot create file <name>" when the file cannot
// be created or put in place, EWriteError "Stream write error" when writing fails.
void SaveFileReplacing(const QString& name, std::string_view bytes);
