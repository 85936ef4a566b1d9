// Windows-1252, the 8-bit code page of every text outside the panes.
//
// All 256 byte values survive a round trip; the five bytes that the code page
// leaves undefined map to U+0081, U+008D, U+008F, U+0090 and U+009D.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace Cp1252 {

QString Decode(std::string_view bytes);

// Characters the code page cannot hold must have been replaced before (see Sanitize);
// should one slip through, it becomes "?".
std::string Encode(const QString& text);

// The character of one byte, as Decode gives it.
QChar CharOf(unsigned char byte);

// The byte of a character, or -1 if the code page cannot hold it.
int ByteOf(QChar c);

// Replaces each character (code point) that Windows-1252 cannot hold by "?".
QString Sanitize(const QString& text);

} // namespace Cp1252
