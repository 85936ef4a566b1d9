// Windows-1252, the 8-bit code page of every text outside the panes.
//
// All 256 byte values survive a round trip; the five bytes that the code page
// leaves undefined map to U+0081, U+008D, U+008F, U+0090 and U+009D. The table
// is our own, so no converter of the system can change or lose it.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace Cp1252 {

QString Decode(std::string_view bytes);

// A character that the code page cannot hold becomes "?" (one for a surrogate
// pair), as Sanitize replaces it.
std::string Encode(QStringView text);

// The character of one byte, as Decode gives it.
QChar CharOf(unsigned char byte);

// The byte of a character, or -1 if the code page cannot hold it.
int ByteOf(QChar c);

// Replaces each character (code point) that Windows-1252 cannot hold by "?".
QString Sanitize(QStringView text);

// Calls put(byte) for each character of text, "?" for one the code page cannot
// hold; a surrogate pair is one character. Encode and Sanitize in one place.
template <class Put>
void ForEachByte(QStringView text, Put&& put)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int byte = ByteOf(text[i]);
        if (byte >= 0) {
            put(char(byte));
            continue;
        }
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        put('?');
    }
}

} // namespace Cp1252
