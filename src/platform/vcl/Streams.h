// Reading and writing whole files for the panes, with the stream errors of
// our run-time layer. Names are as the caller (a dialog) gave them.
#pragma once

#include <QString>
#include <cstddef>
#include <string>

// Reads the file from its start up to its first 0 byte or its end.
// More than maxBytes bytes before the first 0 byte: stops and returns
// maxBytes + 1 bytes, so that the caller can refuse the text.
// EFOpenError "Cannot open file <name>", EReadError "Stream read error".
std::string ReadFileUpToNul(const QString& name, std::size_t maxBytes);

// Saves through a temporary file in the same folder that replaces the old
// file only when it is complete, so a failed save leaves the old file as it
// was. EFCreateError "Cannot create file <name>", EWriteError "Stream write error".
void SaveFileReplacing(const QString& name, const std::string& bytes);

// Creates the file or empties it, then writes the bytes: for the exchange
// files, which the cipher routines read in place. Created owner-only; a
// symbolic link at the name is refused. Errors as SaveFileReplacing.
void WriteFileInPlace(const QString& name, const std::string& bytes);
