#include "Cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Cp1252 {

namespace {
constexpr const char* CodecName = "windows-1252";

bool Encodable(QStringView codePoint)
{
    QStringEncoder encoder(CodecName);
    QByteArray bytes = encoder.encode(codePoint);
    return !encoder.hasError() && bytes.size() == 1;
}
} // namespace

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
    QStringEncoder probe(CodecName);
    const QByteArray encoded = probe.encode(text); // encode() is lazy: only the conversion runs it
    if (!probe.hasError())
        return text;

    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView codePoint = QStringView(text).mid(i, length);
        if (length == 1 && Encodable(codePoint))
            result += codePoint;
        else
            result += QLatin1Char('?');
        i += length;
    }
    return result;
}

} // namespace Cp1252
