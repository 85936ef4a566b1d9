/*
 * Converts between Windows-1252 bytes and UTF-16 characters around one 32-entry table. CharOf and
 * ByteOf are inverses over the 256 byte values. Decode loops over CharOf, while Encode and
 * Sanitize each hand ForEachByte a sink, so both replace the same characters.
 */
#include "Cp1252.h"

#include <array>

namespace Cp1252 {

namespace {

// Bytes 0x80 to 0x9F, the only ones where Windows-1252 differs from Latin-1;
// the five it leaves undefined stand for the C1 control of the same number.
constexpr std::array<char16_t, 32> High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

} // namespace

QChar CharOf(unsigned char byte)
{
    // Byte 0x80 gives High[0], the euro sign U+20AC; 0xE9 is outside the table's range and becomes
    // U+00E9 directly.
    return byte >= 0x80 && byte < 0xA0 ? QChar(High[byte - 0x80]) : QChar(byte);
}

int ByteOf(QChar c)
{
    const char16_t u = c.unicode();
    // U+0080 to U+009F must go through the table: U+0081 is found at index 1 and gives 0x81, but
    // U+0080 is not there and gives -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < High.size(); ++i)
        if (High[i] == u)
            return int(0x80 + i);
    return -1;
}

QString Decode(std::string_view bytes)
{
    // May start uninitialized because each byte yields exactly one QChar, so the loop fills the
    // whole string.
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = CharOf(static_cast<unsigned char>(b));
    return text;
}

std::string Encode(QStringView text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    ForEachByte(text, [&bytes](char b) { bytes += b; });
    return bytes;
}

QString Sanitize(QStringView text)
{
    QString result;
    result.reserve(text.size());
    ForEachByte(text, [&result](char b) { result += CharOf(static_cast<unsigned char>(b)); });
    return result;
}

} // namespace Cp1252
