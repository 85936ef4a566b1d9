#include "Cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace Cp1252 {

namespace {
constexpr const char* CodecName = "windows-1252";

// One character for each byte, as the converter decodes it; a table, so that
// large texts go through without a converter call per character.
const std::array<QChar, 256>& Characters()
{
    static const std::array<QChar, 256> characters = [] {
        std::string all(256, '\0');
        for (std::size_t b = 0; b < all.size(); ++b)
            all[b] = char(b);
        const QString decoded = Decode(all);
        std::array<QChar, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b)
            table[b] = decoded.size() == 256 ? decoded[qsizetype(b)] : QChar(u'?');
        return table;
    }();
    return characters;
}
} // namespace

QChar CharOf(unsigned char byte)
{
    return Characters()[byte];
}

int ByteOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    const std::array<QChar, 256>& characters = Characters();
    for (int b = 0x80; b < 0xA0; ++b)
        if (characters[std::size_t(b)] == c)
            return b;
    return -1;
}

QString Decode(std::string_view bytes)
{
    QStringDecoder decoder(CodecName);
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string Encode(const QString& text)
{
    QStringEncoder encoder(CodecName);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        // The encoder would write Ctrl-Z (26) for such a character, which cuts
        // texts short further on: never let that reach a file.
        QStringEncoder again(CodecName);
        bytes = again.encode(Sanitize(text));
    }
    return bytes.toStdString();
}

QString Sanitize(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character outside the code page: one "?".
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (ByteOf(text[i]) >= 0) {
            result += text[i];
            continue;
        }
        result += QLatin1Char('?');
    }
    return result;
}

} // namespace Cp1252
