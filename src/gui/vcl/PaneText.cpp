#include "PaneText.h"

#include "Cp1252.h"

namespace PaneText {

std::size_t FileSize(QStringView paneText)
{
    std::size_t characters = 0, breaks = 0;
    Cp1252::ForEachByte(paneText, [&](char) { ++characters; });
    for (const QChar c : paneText)
        breaks += IsLineBreak(c);
    return FileSize(characters - breaks, breaks);
}

bool TDecoder::Decode(std::string_view piece, QString& chunk)
{
    chunk.resize(qsizetype(piece.size()));
    QChar* out = chunk.data();
    for (const char c : piece) {
        if (c == '\0') {
            ended_ = true;
            break;
        }
        const bool lfOfCrLf = c == '\n' && afterCr_;
        afterCr_ = c == '\r';
        if (lfOfCrLf)
            continue;
        if (c == '\r' || c == '\n') {
            *out++ = QLatin1Char('\n');
            ++breaks_;
        } else {
            *out++ = Cp1252::CharOf(static_cast<unsigned char>(c));
            ++characters_;
        }
    }
    chunk.truncate(out - chunk.data());
    return !ended_;
}

QString Decode(std::string_view bytes)
{
    TDecoder decoder;
    QString text;
    decoder.Decode(bytes, text);
    return text;
}

namespace {

// The characters up to the first that is not its own byte in Windows-1252 (a
// line break, or one above U+00FF or in U+0080..U+009F), appended as their
// bytes in one go: nearly all of a pane's text, and much faster than the
// general way for a text of many megabytes.
qsizetype AppendOwnBytes(QStringView text, std::string& bytes)
{
    const std::size_t start = bytes.size();
    bytes.resize(start + std::size_t(text.size()));
    char* out = bytes.data() + start;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\n' || (u >= 0x80 && u < 0xA0) || u > 0xFF)
            break;
        out[i] = char(u);
    }
    bytes.resize(start + std::size_t(i));
    return i;
}

} // namespace

void AppendEncoded(QStringView paneText, std::string& bytes)
{
    const qsizetype own = AppendOwnBytes(paneText, bytes);
    if (own == paneText.size())
        return;
    paneText = paneText.sliced(own);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= paneText.size(); ++i) {
        if (i < paneText.size() && !IsLineBreak(paneText[i]))
            continue;
        Cp1252::ForEachByte(paneText.sliced(start, i - start), [&bytes](char b) { bytes += b; });
        if (i < paneText.size())
            bytes += "\r\n";
        start = i + 1;
    }
}

std::string Encode(QStringView paneText)
{
    std::string bytes;
    bytes.reserve(std::size_t(paneText.size()));
    AppendEncoded(paneText, bytes);
    return bytes;
}

QString FromOutside(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    QString lines;
    lines.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;  // the CR of a CR LF: the LF makes the break
        lines += text[i] == u'\r' || IsLineBreak(text[i]) ? QChar(u'\n') : text[i];
    }
    return Cp1252::Sanitize(lines);
}

qsizetype PieceEnd(QStringView line, qsizetype limit)
{
    if (line.size() <= limit)
        return line.size();
    for (qsizetype i = limit; i > limit - limit / 4; --i)
        if (line[i - 1] == u' ')
            return i;
    return limit;
}

} // namespace PaneText
